/*
 * Builds and runs the report designer dialog. A QMainWindow inside the dialog holds the page view
 * in a scroll area with rulers, the data tree and object inspector in docks, and toolbars whose
 * actions are repeated in menus. AddAction creates each action and registers it by object name in
 * m_actions, which UpdateActions uses to enable actions from the selection and the clipboard. File
 * commands first have the inspector commit typed values and ask about unsaved changes. Preview
 * loads the document's XML into the binding and reuses the query open at start while the
 * template's SQL is unchanged.
 */
#include "reports/ui/fDesigner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "data/fDM.h"
#include "reportengine/ReportError.h"
#include "reportengine/ui/ReportProgress.h"
#include "reports/DesignerData.h"
#include "reports/ReportBinding.h"
#include "reports/ui/DesignerDataTree.h"
#include "reports/ui/DesignerInspector.h"
#include "reports/ui/DesignerPageView.h"
#include "reports/ui/DesignerRuler.h"
#include "reports/ui/fExpressionEditor.h"
#include "reports/ui/fVariables.h"
#include "util/Errors.h"
#include "util/Help.h"
#include "util/Messages.h"
#include "util/Prompts.h"
#include "widgets/Icons.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

// Clipboard format for copied objects; Paste is enabled only while the clipboard holds it.
const char* kTemplateMime = "application/x-presenzo-report-objects";
// Variables the running report may already have. Their texts are captured at open and passed to
// preview, and their names are offered in the expression editor.
const QStringList kRunVariables{QStringLiteral("varCurrencyStr"), QStringLiteral("varSystemDate"),
                                QStringLiteral("varDateTime"), QStringLiteral("varDateFrom"),
                                QStringLiteral("varDateTo")};

QString templateFilter() { return QObject::tr("Report templates (*.fr3)"); }

}  // namespace

// The embedded QMainWindow is turned into a plain child widget, so the dialog gets docks, toolbars
// and a status bar.
TfrmDesigner::TfrmDesigner(TReportBinding& binding, const QString& reportsPath, QWidget* owner)
    : QDialog(owner), m_binding(binding), m_reportsPath(reportsPath) {
    setObjectName("frmDesigner");
    SetHelpTopic(this, HelpTopic::ReportDesigner);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_frame = new QMainWindow(this);
    m_frame->setWindowFlags(Qt::Widget);
    m_frame->setObjectName("frmDesignerFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // The grid puts the horizontal ruler above the scroll area and the vertical one to its left,
    // leaving the top-left cell empty.
    m_view = new DesignerPageView(m_doc);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName("sbxDesignPage");
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_hRuler = new DesignerRuler(*m_view, Qt::Horizontal);
    m_vRuler = new DesignerRuler(*m_view, Qt::Vertical);
    auto* centre = new QWidget;
    auto* grid = new QGridLayout(centre);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_hRuler, 0, 1);
    grid->addWidget(m_vRuler, 1, 0);
    grid->addWidget(m_scroll, 1, 1);
    m_frame->setCentralWidget(centre);
    // Scrolling moves the paper under the rulers without any zoom change, so each scroll bar
    // repaints its ruler.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_hRuler, qOverload<>(&QWidget::update));
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_vRuler, qOverload<>(&QWidget::update));

    m_dataTree = new DesignerDataTree;
    auto* dataDock = new QDockWidget(tr("Data"), m_frame);
    dataDock->setObjectName("dockData");
    dataDock->setWidget(m_dataTree);
    dataDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_frame->addDockWidget(Qt::LeftDockWidgetArea, dataDock);
    // The inspector's editor callback opens the expression editor in text or expression mode and
    // reports whether the user accepted.
    m_inspector = new DesignerInspector(m_doc, [this](bool textMode, QString& text) {
        return EditExpression(textMode ? TfrmExpressionEditor::Mode::Text : TfrmExpressionEditor::Mode::Expression,
                              text);
    });
    auto* inspectorDock = new QDockWidget(tr("Object Inspector"), m_frame);
    inspectorDock->setObjectName("dockInspector");
    inspectorDock->setWidget(m_inspector);
    inspectorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_frame->addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
    m_frame->resizeDocks({dataDock, inspectorDock}, {200, 300}, Qt::Horizontal);

    QToolBar* fileBar = m_frame->addToolBar(tr("File"));
    QToolBar* editBar = m_frame->addToolBar(tr("Edit"));
    // The break puts the Insert and Layout bars on a second row.
    m_frame->addToolBarBreak();
    QToolBar* insertBar = m_frame->addToolBar(tr("Insert"));
    QToolBar* layoutBar = m_frame->addToolBar(tr("Layout"));
    BuildFileBar(fileBar);
    BuildEditBar(editBar);
    BuildInsertBar(insertBar);
    BuildLayoutBar(layoutBar);
    // BuildMenus copies the bars' actions, so it must run after all four bars are filled.
    BuildMenus(
        {{tr("&File"), fileBar}, {tr("&Edit"), editBar}, {tr("&Insert"), insertBar}, {tr("&Layout"), layoutBar}});
    m_frame->statusBar()->setObjectName("sbDesigner");

    connect(m_view, &DesignerPageView::editRequested, this, &TfrmDesigner::EditObject);
    connect(&m_doc, &DesignDocument::changed, this, &TfrmDesigner::UpdateActions);
    connect(&m_doc, &DesignDocument::selectionChanged, this, &TfrmDesigner::UpdateActions);
    connect(&m_doc, &DesignDocument::fileNameChanged, this, &TfrmDesigner::UpdateTitle);
    // The title's asterisk follows the undo stack's clean state and the inspector's pending edit
    // as well as document changes.
    connect(&m_doc.undoStack(), &QUndoStack::cleanChanged, this, &TfrmDesigner::UpdateTitle);
    connect(m_inspector, &DesignerInspector::pendingEditChanged, this, &TfrmDesigner::UpdateTitle);
    connect(&m_doc, &DesignDocument::fileNameChanged, this, &TfrmDesigner::RefreshDataTree);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmDesigner::UpdateActions);

    // The binding's template is opened only if it exists as a file; otherwise the document stays
    // untitled and a new template is started below.
    const QString file = binding.frxReport1.fileName();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        m_doc.load(file);
        SayWhatCannotBeDrawn();
    }
    for (const QString& name : kRunVariables)
        if (binding.frxReport1.hasVariable(name))
            m_runVariables.insert(name, binding.frxReport1.variableText(name).toString());
    // When the opened template has non-blank SQL and the report query is open, both the stored SQL
    // and the query's current SQL are kept. Preview uses them to tell whether the query can be
    // reused.
    if (const ReportVariable* sql = m_doc.reportTemplate().findVariable(QStringLiteral("SQL"));
        sql && !sql->value.trimmed().isEmpty() && binding.DM().qryReport.Active()) {
        m_storedSqlAtOpen = sql->value;
        m_narrowedSql = binding.DM().qryReport.SQL();
    }
    // Runs after the SQL above is captured, so a new template picks it up.
    if (m_doc.fileName().isEmpty()) StartNewTemplate();
    RefreshDataTree();
    UpdateTitle();
    UpdateActions();
    resize(1280, 860);
}

TfrmDesigner::~TfrmDesigner() = default;

// Creates a named action, adds it to the dialog so its shortcut works in the whole window,
// optionally puts it on a toolbar, and registers it by name for Action.
QAction* TfrmDesigner::AddAction(QToolBar* bar, const char* name, const QString& caption, const QString& hint,
                                 const QKeySequence& shortcut, std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // WindowShortcut limits the shortcut to this window while it is active.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    if (bar) bar->addAction(action);
    addAction(action);
    m_actions.insert(QString::fromLatin1(name), action);
    return action;
}

// An unknown name gives a null pointer.
QAction* TfrmDesigner::Action(const QString& name) const { return m_actions.value(name); }

void TfrmDesigner::BuildFileBar(QToolBar* bar) {
    bar->setObjectName("tbDesignerFile");
    AddAction(bar, "actNew", tr("&New"), tr("New report"), QKeySequence::New, [this] { actNewExecute(); });
    AddAction(bar, "actOpen", tr("&Open..."), tr("Open a report"), QKeySequence::Open, [this] { actOpenExecute(); });
    AddAction(bar, "actSave", tr("&Save"), tr("Save the report"), QKeySequence::Save, [this] { actSaveExecute(); });
    AddAction(bar, "actSaveAs", tr("Save &As..."), tr("Save the report under another name"), QKeySequence::SaveAs,
              [this] { actSaveAsExecute(); });
    bar->addSeparator();
    AddAction(bar, "actPreview", tr("Pre&view"), tr("Preview the report with the data as it stands"),
              QKeySequence(Qt::CTRL | Qt::Key_P), [this] { actPreviewExecute(); });
    AddAction(bar, "actVariables", tr("&Variables..."), tr("The report's query and variables"), QKeySequence(),
              [this] { actVariablesExecute(); });
    bar->addSeparator();
    // Close goes through reject, so it can be stopped by the save prompt.
    AddAction(bar, "actClose", tr("&Close"), tr("Close the designer"), QKeySequence::Close, [this] { reject(); });
}

void TfrmDesigner::BuildEditBar(QToolBar* bar) {
    bar->setObjectName("tbDesignerEdit");
    // Fixed captions keep the tool bar still; the hint names the step.
    QUndoStack& stack = m_doc.undoStack();
    // Undo and redo act directly on the document's undo stack, captured by reference.
    QAction* undo = AddAction(bar, "actUndo", tr("&Undo"), tr("Undo"), QKeySequence::Undo, [&stack] { stack.undo(); });
    QAction* redo = AddAction(bar, "actRedo", tr("&Redo"), tr("Redo"), QKeySequence::Redo, [&stack] { stack.redo(); });
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Both start disabled; from then on the stack's can-undo and can-redo signals drive them.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, undo,
            [undo](const QString& text) { undo->setToolTip(tr("Undo %1").arg(text)); });
    connect(&stack, &QUndoStack::redoTextChanged, redo,
            [redo](const QString& text) { redo->setToolTip(tr("Redo %1").arg(text)); });
    bar->addSeparator();
    AddAction(bar, "actCut", tr("Cu&t"), tr("Cut the selected objects"), QKeySequence::Cut,
              [this] { actCutExecute(); });
    AddAction(bar, "actCopy", tr("&Copy"), tr("Copy the selected objects"), QKeySequence::Copy,
              [this] { actCopyExecute(); });
    AddAction(bar, "actPaste", tr("&Paste"), tr("Paste objects into the selected band"), QKeySequence::Paste,
              [this] { actPasteExecute(); });
    AddAction(bar, "actDelete", tr("&Delete"), tr("Delete the selected objects or band"), QKeySequence::Delete,
              [this] { m_doc.deleteSelection(); });
    AddAction(bar, "actSelectAll", tr("Select &All"), tr("Select every object of the page"), QKeySequence::SelectAll,
              [this] { m_doc.selectAll(); });
    bar->addSeparator();
    cboZoom = new QComboBox;
    cboZoom->setObjectName("cboZoom");
    cboZoom->setEditable(true);
    cboZoom->addItems({tr("Page width"), "50%", "75%", "100%", "150%", "200%"});
    cboZoom->setCurrentText("100%");
    cboZoom->setToolTip(tr("Zoom: page width or any percent"));
    bar->addWidget(cboZoom);
    // Every change of the combo's text is applied at once, typing included; ApplyZoom ignores text
    // it cannot read.
    connect(cboZoom, &QComboBox::currentTextChanged, this, &TfrmDesigner::ApplyZoom);
}

void TfrmDesigner::BuildInsertBar(QToolBar* bar) {
    bar->setObjectName("tbDesignerInsert");
    // Makes a handler that arms the view with a kind and an optional initialiser, and prompts in
    // the status bar; toolFinished clears the prompt.
    auto tool = [this](ObjectKind kind, DesignerPageView::InitObject init = {}) {
        return [this, kind, init] {
            m_view->setTool(kind, init);
            m_frame->statusBar()->showMessage(tr("Click on a band to place the object"));
        };
    };
    // Makes an initialiser that sets a shape object's shape kind.
    auto shape = [](ShapeKind s) { return [s](ReportObject& o) { o.shape = s; }; };
    // The Band action does nothing by itself. Its menu lists the band kinds, and the tool button
    // opens that menu on a click.
    QAction* band = AddAction(bar, "actAddBand", tr("&Band"), tr("Add a band"), QKeySequence(), [] {});
    band->setMenu(BuildBandMenu());
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(band)))
        button->setPopupMode(QToolButton::InstantPopup);
    AddAction(bar, "actRemoveBand", tr("Remove Band"), tr("Remove the selected band"), QKeySequence(), [this] {
        if (!m_doc.selectedBand().isEmpty()) m_doc.removeBand(m_doc.selectedBand());
    });
    bar->addSeparator();
    AddAction(bar, "actInsertText", tr("&Text"), tr("Insert a text"), QKeySequence(), tool(ObjectKind::Memo));
    QAction* system = AddAction(bar, "actInsertSystemText", tr("S&ystem Text"),
                                tr("Insert the page number, the page count, the date or the time"), QKeySequence(),
                                tool(ObjectKind::SysMemo));
    // The button arms an empty system text, and the menu arms one with a preset text.
    system->setMenu(BuildSystemTextMenu());
    AddAction(bar, "actInsertLine", tr("&Line"), tr("Insert a line"), QKeySequence(), tool(ObjectKind::Line));
    AddAction(bar, "actInsertRectangle", tr("&Rectangle"), tr("Insert a rectangle"), QKeySequence(),
              tool(ObjectKind::Shape, shape(ShapeKind::Rectangle)));
    AddAction(bar, "actInsertRoundRectangle", tr("R&ounded Rectangle"), tr("Insert a rounded rectangle"),
              QKeySequence(), tool(ObjectKind::Shape, shape(ShapeKind::RoundRectangle)));
    AddAction(bar, "actInsertEllipse", tr("&Ellipse"), tr("Insert an ellipse"), QKeySequence(),
              tool(ObjectKind::Shape, shape(ShapeKind::Ellipse)));
    AddAction(bar, "actInsertPicture", tr("&Picture..."), tr("Insert a picture from a file"), QKeySequence(),
              [this] { actPictureExecute(); });
    AddAction(bar, "actInsertCheckBox", tr("&Check Box"), tr("Insert a check box"), QKeySequence(),
              tool(ObjectKind::CheckBox));
    connect(m_view, &DesignerPageView::toolFinished, this, [this] { m_frame->statusBar()->clearMessage(); });
}

// Band kinds are listed in page order. Each action is named actAdd plus the kind's prefix and is
// registered so Action can find it.
QMenu* TfrmDesigner::BuildBandMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuBands");
    const BandKind kinds[] = {
        BandKind::ReportTitle, BandKind::PageHeader,  BandKind::Header, BandKind::GroupHeader,   BandKind::MasterData,
        BandKind::DetailData,  BandKind::GroupFooter, BandKind::Footer, BandKind::ReportSummary, BandKind::PageFooter};
    for (BandKind kind : kinds) {
        QAction* a = menu->addAction(DesignDocument::bandCaption(kind));
        a->setObjectName(QStringLiteral("actAdd") + DesignDocument::bandPrefix(kind));
        connect(a, &QAction::triggered, this, [this, kind] { m_doc.addBand(kind); });
        m_actions.insert(a->objectName(), a);
    }
    return menu;
}

QMenu* TfrmDesigner::BuildSystemTextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuSystemText");
    // Object names and captions are parallel arrays, both with exactly the five entries the loop
    // below expects.
    const std::pair<const char*, QString> texts[] = {
        {"actSysPageNumber", QStringLiteral("[Page#]")},
        {"actSysPageCount", QStringLiteral("[TotalPages#]")},
        {"actSysPageOfCount", tr("Page [Page#] of [TotalPages#]")},
        {"actSysDate", QStringLiteral("[Date]")},
        {"actSysTime", QStringLiteral("[Time]")},
    };
    const QString captions[] = {tr("Page Number"), tr("Page Count"), tr("Page N of M"), tr("Date"), tr("Time")};
    for (int i = 0; i < 5; ++i) {
        QAction* a = menu->addAction(captions[i]);
        a->setObjectName(texts[i].first);
        const QString text = texts[i].second;
        connect(a, &QAction::triggered, this,
                [this, text] { m_view->setTool(ObjectKind::SysMemo, [text](ReportObject& o) { o.text = text; }); });
        m_actions.insert(a->objectName(), a);
    }
    return menu;
}

void TfrmDesigner::BuildLayoutBar(QToolBar* bar) {
    bar->setObjectName("tbDesignerLayout");
    const std::tuple<const char*, QString, Alignment> aligns[] = {
        {"actAlignLeft", tr("Align Left"), Alignment::Left},
        {"actAlignRight", tr("Align Right"), Alignment::Right},
        {"actAlignTop", tr("Align Top"), Alignment::Top},
        {"actAlignBottom", tr("Align Bottom"), Alignment::Bottom},
        {"actCenterHorizontally", tr("Center Horizontally"), Alignment::CenterHorizontally},
        {"actCenterVertically", tr("Center Vertically"), Alignment::CenterVertically},
    };
    // how = how copies the structured binding into the lambda, because before C++20 a structured
    // binding cannot be captured by name.
    for (const auto& [name, caption, how] : aligns)
        AddAction(bar, name, caption, caption, QKeySequence(), [this, how = how] { m_doc.align(how); });
    bar->addSeparator();
    // The same-size actions follow the first selected object and are enabled only with two or more
    // selected.
    AddAction(bar, "actSameWidth", tr("Same Width"), tr("Give the selected objects the first one's width"),
              QKeySequence(), [this] { m_doc.makeSameSize(SameSize::Width); });
    AddAction(bar, "actSameHeight", tr("Same Height"), tr("Give the selected objects the first one's height"),
              QKeySequence(), [this] { m_doc.makeSameSize(SameSize::Height); });
    AddAction(bar, "actSameSize", tr("Same Size"), tr("Give the selected objects the first one's size"), QKeySequence(),
              [this] { m_doc.makeSameSize(SameSize::Both); });
    bar->addSeparator();
    AddAction(bar, "actBringToFront", tr("Bring to Front"), tr("Draw the selected objects over the others"),
              QKeySequence(), [this] { m_doc.bringToFront(); });
    AddAction(bar, "actSendToBack", tr("Send to Back"), tr("Draw the selected objects under the others"),
              QKeySequence(), [this] { m_doc.sendToBack(); });
    // The page's own menu: what is used most on what was clicked.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The view owns the separator action used in its context menu.
    auto* line = new QAction(m_view);
    line->setSeparator(true);
    m_view->addActions({Action("actCut"), Action("actCopy"), Action("actPaste"), Action("actDelete"), line,
                        Action("actBringToFront"), Action("actSendToBack")});
}

// The same commands in menus, where none is cut off when the window is narrow.
void TfrmDesigner::BuildMenus(const QList<QPair<QString, QToolBar*>>& bars) {
    QMenuBar* menus = m_frame->menuBar();
    menus->setObjectName("mnuDesigner");
    for (const auto& [caption, bar] : bars) {
        QMenu* menu = menus->addMenu(caption);
        // Separators are kept, while widget actions such as the zoom combo and text-less actions
        // are left out. The menus share the bars' QAction objects, so enabling or disabling one
        // affects both.
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                menu->addSeparator();
            else if (!qobject_cast<QWidgetAction*>(action) && !action->text().isEmpty())
                menu->addAction(action);
        }
    }
}

// Page width fits the paper into the viewport less the view's two margins. A 500-pixel viewport
// and paper 600 pixels wide at 100% gives (500 - 48) / 600, about 0.75.
void TfrmDesigner::ApplyZoom() {
    const QString text = cboZoom->currentText().trimmed();
    if (text == tr("Page width")) {
        const double available = m_scroll->viewport()->width() - 2 * DesignerPageView::kOffset;
        const double paper = m_doc.paperRect().width() * m_view->logicalDpiX() / kUnitsPerInch;
        if (paper > 0) m_view->setZoom(available / paper);
    } else {
        bool ok = false;
        const double percent = QString(text).remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        // A trailing % is allowed, and values outside 10 to 800 are ignored, the same limits
        // setZoom enforces.
        if (ok && percent >= 10 && percent <= 800) m_view->setZoom(percent / 100.0);
    }
    // The rulers are repainted even when setZoom found no change and emitted nothing.
    m_hRuler->update();
    m_vRuler->update();
}

void TfrmDesigner::UpdateTitle() {
    const QString name = m_doc.fileName().isEmpty() ? tr("Untitled") : QFileInfo(m_doc.fileName()).fileName();
    setWindowTitle(tr("Report Designer - %1%2").arg(name, HasUnsavedChanges() ? QStringLiteral(" *") : QString()));
}

// An uncommitted inspector edit counts as unsaved, for both the title and the discard prompt.
bool TfrmDesigner::HasUnsavedChanges() const {
    return m_doc.isModified() || (m_inspector && m_inspector->HasPendingEdit());
}

bool TfrmDesigner::CommitTypedValues() { return m_inspector->CommitPendingEdits(); }

void TfrmDesigner::UpdateActions() {
    const bool objects = !m_doc.selectedObjects().isEmpty();
    for (const char* name : {"actCut", "actCopy"}) Action(name)->setEnabled(objects);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Paste needs the designer's clipboard format and at least one band to paste into.
    Action("actPaste")->setEnabled(clip && clip->hasFormat(kTemplateMime) && !m_doc.page().bands.empty());
    Action("actDelete")->setEnabled(objects || !m_doc.selectedBand().isEmpty());
    Action("actRemoveBand")->setEnabled(!m_doc.selectedBand().isEmpty());
    for (const char* name : {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom", "actCenterHorizontally",
                             "actCenterVertically"})
        Action(name)->setEnabled(objects);
    for (const char* name : {"actBringToFront", "actSendToBack"}) Action(name)->setEnabled(objects);
    // The same-size actions need a reference object and at least one other.
    for (const char* name : {"actSameWidth", "actSameHeight", "actSameSize"})
        Action(name)->setEnabled(m_doc.selectedObjects().size() > 1);
    UpdateTitle();
}

QString TfrmDesigner::SaveFolder() const {
    // The current file's folder with a trailing slash, or the reports folder for an untitled
    // template.
    if (!m_doc.fileName().isEmpty()) return QFileInfo(m_doc.fileName()).absolutePath() + QLatin1Char('/');
    return m_reportsPath;
}

QString TfrmDesigner::TemplateFileName(const QString& path) const {
    // An empty path from a cancelled dialog stays empty. Any other name gets .fr3 added unless it
    // already ends that way, case ignored: "report" becomes "report.fr3", while "Report.FR3" stays
    // as it is.
    if (path.isEmpty() || path.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive)) return path;
    return path + QStringLiteral(".fr3");
}

// True when the current template may be replaced. Typed values must commit first; then an
// unmodified document passes, Yes passes only if saving succeeds, No passes, and Cancel or closing
// the box keeps the template.
bool TfrmDesigner::MayDiscard() {
    if (!CommitTypedValues()) return false;
    if (!m_doc.isModified()) return true;
    const int answer = prompts().messageBox(this, tr("Save changes to the report?"), tr("Confirmation"),
                                            mb::MB_YESNOCANCEL | mb::MB_ICONQUESTION);
    if (answer == mb::IDYES) return actSaveExecute();
    return answer == mb::IDNO;
}

void TfrmDesigner::actNewExecute() {
    if (!MayDiscard()) return;
    StartNewTemplate();
}

// A new template shows and previews the report query that is open; it is given that query as its
// "SQL" (the stored one when the designer was opened on a template), so that it saves what it shows.
void TfrmDesigner::StartNewTemplate() {
    m_doc.newTemplate();
    const TQuery& query = m_binding.DM().qryReport;
    // The SQL comes from the template opened at start, else from the open query, else there is
    // none.
    const QString sql = !m_storedSqlAtOpen.isEmpty() ? m_storedSqlAtOpen : query.Active() ? query.SQL() : QString();
    if (sql.trimmed().isEmpty()) return;
    ReportTemplate t = m_doc.reportTemplate();
    t.setVariable(QStringLiteral("SQL"), sql);
    // An empty file name keeps the new template untitled, so Save goes to Save As.
    m_doc.loadTemplate(std::move(t), QString());
}

void TfrmDesigner::actOpenExecute() {
    if (!MayDiscard()) return;
    const QString path = prompts().openFileName(this, tr("Open Report"), m_reportsPath, templateFilter());
    if (path.isEmpty()) return;
    try {
        // A failed load shows its error and skips the unsupported-object message.
        m_doc.load(path);
    } catch (const ReportError& e) {
        ShowMessageBox(e.message(), mb::MB_ICONWARNING);
        return;
    }
    SayWhatCannotBeDrawn();
}

// Objects of kinds the engine cannot draw stay in the template; the user hears of them once.
void TfrmDesigner::SayWhatCannotBeDrawn() {
    const QString message = m_doc.reportTemplate().unsupportedMessage();
    if (!message.isEmpty()) ShowMessageBox(message, mb::MB_ICONINFORMATION);
}

bool TfrmDesigner::actSaveExecute() {
    if (!CommitTypedValues()) return false;
    // An untitled template goes to Save As, and a titled one is checked against its file on disk
    // first.
    if (m_doc.fileName().isEmpty()) return actSaveAsExecute();
    switch (m_doc.diskChange()) {
        case DiskChange::None: return SaveToFile(m_doc.fileName());
        case DiskChange::Changed: return SaveOverChangedFile();
        case DiskChange::Gone:
            ShowMessageBox(tr("The report file \"%1\" no longer exists: it was renamed or deleted elsewhere. Save the "
                              "report under a name of your choice.")
                               .arg(m_doc.fileName()),
                           mb::MB_ICONWARNING);
            return actSaveAsExecute();
    }
    return false;
}

// Two workstations on one template: the one saving second says what becomes of the other's work.
bool TfrmDesigner::SaveOverChangedFile() {
    const QString file = m_doc.fileName();
    const int choice = prompts().choose(
        this,
        tr("The report file \"%1\" was changed elsewhere since it was opened here. What should be done?").arg(file),
        tr("Confirmation"),
        {tr("&Overwrite theirs"), tr("&Save mine under another name"), tr("&Reload theirs (drop mine)")});
    // Choice 0 overwrites, 1 saves under another name, and 2 reloads the file, dropping local
    // changes. Any other result, such as dismissing the prompt, cancels.
    switch (choice) {
        case 0: return SaveToFile(file);
        case 1: return actSaveAsExecute();
        case 2: try { m_doc.load(file);
            } catch (const ReportError& e) {
                ShowMessageBox(e.message(), mb::MB_ICONWARNING);
                return false;
            }
            // A reload can bring different data sources, so the tree is rebuilt.
            RefreshDataTree();
            return true;
        default: return false;
    }
}

bool TfrmDesigner::SaveToFile(const QString& path) {
    try {
        m_doc.saveAs(path);
        return true;
    } catch (const ReportError& e) {
        ShowMessageBox(e.message(), mb::MB_ICONWARNING);
        return false;
    }
}

bool TfrmDesigner::actSaveAsExecute() {
    if (!CommitTypedValues()) return false;
    // Suggests Untitled.fr3 in the reports folder for a new template, otherwise the current path.
    const QString suggested = m_doc.fileName().isEmpty() ? m_reportsPath + tr("Untitled.fr3") : m_doc.fileName();
    const QString path =
        TemplateFileName(prompts().saveFileName(this, tr("Save Report As"), suggested, templateFilter()));
    if (path.isEmpty()) return false;
    return SaveToFile(path);
}

void TfrmDesigner::actCopyExecute() {
    const QByteArray data = m_doc.copySelection();
    // With nothing selected there is nothing to copy, and the clipboard is left as it was.
    if (data.isEmpty()) return;
    auto* mime = new QMimeData;
    mime->setData(kTemplateMime, data);
    QApplication::clipboard()->setMimeData(mime);
}

void TfrmDesigner::actCutExecute() {
    // Copy runs first, so the objects are on the clipboard before they are deleted.
    actCopyExecute();
    m_doc.deleteSelection();
}

void TfrmDesigner::actPasteExecute() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(kTemplateMime)) return;
    // The paste target is the selected band, else the first selected object's band, else the first
    // band in order.
    QString target = m_doc.selectedBand();
    if (target.isEmpty() && !m_doc.selectedObjects().isEmpty())
        target = m_doc.bandOfObject(m_doc.selectedObjects().first());
    if (target.isEmpty() && !m_doc.page().bands.empty()) target = m_doc.bandNamesInOrder().first();
    m_doc.paste(mime->data(kTemplateMime), target);
}

void TfrmDesigner::actPictureExecute() {
    const QString path =
        prompts().openFileName(this, tr("Insert Picture"), SaveFolder(), tr("Pictures (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty()) return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        ShowMessageBox(tr("The picture %1 cannot be read: %2").arg(path, reader.errorString()), mb::MB_ICONWARNING);
        return;
    }
    // The file is read now, so a bad picture fails before insert mode starts. The initialiser
    // stores the image and fits it within 160 by 160 keeping its aspect, never enlarging it: 400
    // by 200 becomes 160 by 80, while 50 by 30 stays 50 by 30.
    m_view->setTool(ObjectKind::Picture, [image](ReportObject& o) {
        o.picture = image;
        QSizeF size = image.size();
        size.scale(QSizeF(160, 160).boundedTo(size), Qt::KeepAspectRatio);
        o.geometry.setSize(size);
    });
    m_frame->statusBar()->showMessage(tr("Click on a band to place the picture"));
}

void TfrmDesigner::RefreshDataTree() { m_dataTree->SetSources(DesignerDataSources(m_binding, m_doc.reportTemplate())); }

TfrmExpressionEditor::Items TfrmDesigner::ExpressionItems() const {
    TfrmExpressionEditor::Items items;
    items.Sources = m_dataTree->Sources();
    for (const ReportVariable& v : m_doc.reportTemplate().variables)
        if (!v.name.startsWith(QLatin1Char(' '))) items.Variables << v.name;
    for (auto it = m_runVariables.cbegin(); it != m_runVariables.cend(); ++it)
        if (!items.Variables.contains(it.key(), Qt::CaseInsensitive)) items.Variables << it.key();
    items.Functions = m_binding.frxReport1.functions();
    return items;
}

bool TfrmDesigner::EditExpression(TfrmExpressionEditor::Mode mode, QString& text) {
    TfrmExpressionEditor editor(mode, text, ExpressionItems(), this);
    if (editor.exec() != QDialog::Accepted) return false;
    text = editor.Text();
    return true;
}

// Only texts and check boxes open the editor on double-click. The document is edited only when the
// editor is accepted with a different value.
void TfrmDesigner::EditObject(const QString& name) {
    const ReportObject* o = m_doc.object(name);
    if (!o) return;
    if (o->kind == ObjectKind::Memo || o->kind == ObjectKind::SysMemo) {
        QString text = o->text;
        if (EditExpression(TfrmExpressionEditor::Mode::Text, text) && text != o->text)
            m_doc.editObjects({name}, tr("Change text"), [&](ReportObject& x) { x.text = text; });
    } else if (o->kind == ObjectKind::CheckBox) {
        QString text = o->checkExpression;
        if (EditExpression(TfrmExpressionEditor::Mode::Expression, text) && text != o->checkExpression)
            m_doc.editObjects({name}, tr("Change expression"), [&](ReportObject& x) { x.checkExpression = text; });
    }
}

void TfrmDesigner::actVariablesExecute() {
    TfrmVariables dialog(m_doc, m_binding.DM(), this);
    // An accepted variables dialog may change the sources, so the data tree is rebuilt.
    if (dialog.exec() == QDialog::Accepted) RefreshDataTree();
}

// Preview runs from the document's current XML, saved or not. The narrowed query SQL is reused
// only while the template's SQL still equals what it stored when the designer opened; otherwise an
// empty string is passed.
void TfrmDesigner::actPreviewExecute() {
    if (!CommitTypedValues()) return;
    try {
        const ReportVariable* sql = m_doc.reportTemplate().findVariable(QStringLiteral("SQL"));
        const bool sameQuery = sql && !m_narrowedSql.isEmpty() && sql->value == m_storedSqlAtOpen;
        LoadDesignedReport(m_binding, m_doc.toXml(), m_runVariables, sameQuery ? m_narrowedSql : QString());
        previewReport(m_binding.frxReport1, this);
    } catch (const ReportError& e) {
        ShowMessageBox(e.message(), mb::MB_ICONWARNING);
    } catch (const AppError& e) {
        ShowMessageBox(e.message(), mb::MB_ICONWARNING);
    }
}

// Escape, the window's close button and actClose all arrive here, and the save prompt can cancel
// the close.
void TfrmDesigner::reject() {
    if (!MayDiscard()) return;
    QDialog::reject();
}

// Shows the designer modally and returns when it closes.
void OpenReportDesigner(TReportBinding& binding, QWidget* owner, const QString& reportsPath) {
    TfrmDesigner designer(binding, reportsPath, owner);
    designer.exec();
}
