/*
 * Runs the reporting dialog: it lists the templates found under the configured folder, takes a
 * date range, employees or resources and a sort order, and hands them to the report binding to
 * print, preview, e-mail or design a template. The constructor builds the toolbar and filter panel
 * before wiring signals, then loads the report tree, sets both dates to today and reads the name
 * lists. Choosing a report entry rebuilds the filter tree from what that template's SQL offers,
 * and RememberFilterSelection keeps the order in which entries were picked for
 * SelectedFilterEntries.
 */
#include "reports/ui/fReports.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/fDM.h"
#include "platform/Services.h"
#include "reportengine/ui/ReportUi.h"
#include "reports/ReportSql.h"
#include "reports/ui/ReportRun.h"
#include "reports/ui/fDesigner.h"
#include "reports/ui/fFieldsDialog.h"
#include "security/CommandRules.h"
#include "settings/Config.h"
#include "util/Help.h"
#include "util/Messages.h"
#include "widgets/Icons.h"
#include "widgets/RibbonGroup.h"

namespace {

constexpr int KindRole = Qt::UserRole;    // report tree: whether an entry is a folder
constexpr int IdRole = Qt::UserRole + 1;  // filter tree: the employee's or resource's id
constexpr int PathRole = Qt::UserRole + 2;  // report tree's root: the folder it shows
// These are the values stored under KindRole; IsFolderEntry compares against kFolder.
const QString kFolder = QStringLiteral("folder");
const QString kReport = QStringLiteral("report");

// A function-local static shared by every dialog. It stays empty until SetDesigner stores a hook,
// and while empty OpenDesigner opens the real designer.
TfrmReports::Designer& InstalledDesigner() {
    static TfrmReports::Designer designer;
    return designer;
}

void Warn(const QString& text) { ShowMessageBox(text, mb::MB_ICONWARNING); }

// The open-folder picture is added for the Selected mode, so a selected folder is drawn open.
QIcon FolderIcon() {
    QIcon icon = presenzoIcon(QStringLiteral("folder"));
    icon.addPixmap(presenzoPixmap(QStringLiteral("folder-open"), QSize(16, 16)), QIcon::Selected);
    return icon;
}

}  // namespace

// Replaces the single shared hook. OpenDesigner reads it on each call, so dialogs that are already
// open use the new one too.
void TfrmReports::SetDesigner(Designer OpenDesigner) { InstalledDesigner() = std::move(OpenDesigner); }

// Order matters here. BuildFilters creates the combo box, date pickers, filter tree and sort
// button that the connects below use, and LoadReportTree needs tvReports to exist.
TfrmReports::TfrmReports(TConfig& config, TDM& dm, QWidget* owner)
    : QDialog(owner),
      m_config(config),
      m_dm(dm),
      m_binding(std::make_unique<TReportBinding>(dm)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName("frmReports");
    SetHelpTopic(this, HelpTopic);
    setWindowTitle(tr("Event Reporting"));
    // An empty family means no font is configured, so the default font stays.
    if (!m_config.Font.family().isEmpty()) setFont(m_config.Font);

    tvReports = new QTreeWidget(this);
    tvReports->setObjectName("tvReports");
    tvReports->setProperty("tag", -1);  // the report folder and the reports' file names
    tvReports->setHeaderHidden(true);
    tvReports->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(tvReports);
    splitter->addWidget(BuildFilters());
    // The report tree gets three fifths of any extra width and the filters two fifths.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildToolBar());
    layout->addWidget(splitter, 1);
    resize(820, 560);

    connect(tvReports, &QTreeWidget::itemSelectionChanged, this, &TfrmReports::tvReportsChange);
    connect(cboDateFilterType, &QComboBox::currentIndexChanged, this, &TfrmReports::cboDateFilterTypeChange);
    connect(tvFilters, &QTreeWidget::itemSelectionChanged, this, &TfrmReports::RememberFilterSelection);
    connect(btnSetSort, &QToolButton::clicked, this, &TfrmReports::btnSetSortClick);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { emit helpRequested(HelpTopic); });

    LoadReportTree();
    // Both dates start at today, so a run with no changes covers a single day.
    const QDate today = platform::Now().date();
    dedtFrom->setDate(today);
    dedtTo->setDate(today);
    m_binding->DeclareUserFunctions();
    LoadNameLists();
    // Both design commands depend on the rights for the btnNewReport command. Disabling the
    // actions also disables their toolbar buttons.
    const bool mayDesign = SecurityAllows(QStringLiteral("btnNewReport"), SecurityStateOf(m_config));
    btnNewReport->setEnabled(mayDesign);
    btnEditReport->setEnabled(mayDesign);
}

// Closes any queries the binding still has open when the dialog is destroyed.
TfrmReports::~TfrmReports() { m_binding->CloseQueries(); }

// The hint serves as both tooltip and status text. The action is owned by the dialog.
QAction* TfrmReports::AddCommand(const char* name, const QString& caption, const QString& hint, const QString& icon,
                                 void (TfrmReports::*handler)()) {
    auto* action = new QAction(presenzoIcon(icon), caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

QWidget* TfrmReports::BuildToolBar() {
    btnPrintSetup = AddCommand("btnPrintSetup", tr("Print &Setup"), tr("Setup printer"), "print-setup",
                               &TfrmReports::btnPrintSetupClick);
    btnPrintReport = AddCommand("btnPrintReport", tr("&Print Report"), tr("Print invoice"), "print",
                                &TfrmReports::btnPrintReportClick);
    btnPreviewReport = AddCommand("btnPreviewReport", tr("P&review Report"), tr("Preview invoice"), "preview",
                                  &TfrmReports::btnPreviewReportClick);
    btnEmailReport = AddCommand("btnEmailReport", tr("Email Report"), tr("Email current report as PDF attachement"),
                                "email", &TfrmReports::btnEmailReportClick);
    btnRefreshReportlist = AddCommand("btnRefreshReportlist", tr("&Refresh Report List"), tr("Refresh the report list"),
                                      "refresh", &TfrmReports::btnRefreshReportlistClick);
    btnNewReport = AddCommand("btnNewReport", tr("&New Report"), tr("Create new custom report"), "new-report",
                              &TfrmReports::btnNewReportClick);
    btnEditReport = AddCommand("btnEditReport", tr("&Edit Report"), tr("Edit custom report"), "edit-report",
                               &TfrmReports::btnEditReportClick);
    AdvGlowButton1 = new QAction(presenzoIcon("help"), tr("&Help"), this);
    AdvGlowButton1->setObjectName("AdvGlowButton1");
    AdvGlowButton1->setToolTip(tr("Help options"));
    connect(AdvGlowButton1, &QAction::triggered, this, [this] { emit helpRequested(HelpTopic); });
    // This must run before the help button below is given mnuHelp.
    BuildHelpMenu();

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const auto group = [&](const char* name, const QString& caption, const QList<QAction*>& actions) {
        auto* g = new RibbonGroup(caption, bar);
        g->setObjectName(name);
        for (QAction* action : actions) {
            QToolButton* button = g->addButton(action->objectName(), action->text(), action->toolTip(), action->icon());
            // setDefaultAction keeps the button in step with the action's text, icon and enabled
            // state, and makes a click trigger the action.
            button->setDefaultAction(action);
        }
        row->addWidget(g);
        return g;
    };
    group("tbFile", tr("File"),
          {btnPrintSetup, btnPrintReport, btnPreviewReport, btnEmailReport, btnRefreshReportlist});
    group("tbCustomReporting", tr("Custom Reporting"), {btnNewReport, btnEditReport});
    RibbonGroup* help = group("tbHelp", tr("Help"), {AdvGlowButton1});
    help->setToolTip(tr("Find an event"));
    // The help group has a single button. With MenuButtonPopup, its main part emits the general
    // topic and its arrow opens the topic menu.
    QToolButton* helpButton = help->buttons().first();
    helpButton->setMenu(mnuHelp);
    helpButton->setPopupMode(QToolButton::MenuButtonPopup);
    row->addStretch();
    return bar;
}

void TfrmReports::BuildHelpMenu() {
    mnuHelp = new QMenu(this);
    mnuHelp->setObjectName("mnuHelp");
    const auto item = [&](const char* name, const QString& caption, auto handler) {
        QAction* action = mnuHelp->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
    };
    // Each menu entry emits its own topic; the getting-started and custom-reporting entries share
    // topic 270.
    item("Reporting1", tr("&Reporting"), [this] { emit helpRequested(ReportingHelpTopic); });
    item("GettingStarted1", tr("Getting &Started with Custom Reporting"),
         [this] { emit helpRequested(GettingStartedHelpTopic); });
    item("CustomReporting1", tr("&Custom reporting"), [this] { emit helpRequested(CustomReportingHelpTopic); });
    item("ReportDesigner1", tr("Report &Designer"), [this] { emit helpRequested(ReportDesignerHelpTopic); });
}

QWidget* TfrmReports::BuildFilters() {
    grpFilters = new QGroupBox(tr("Filters"), this);
    grpFilters->setObjectName("grpFilters");
    cboDateFilterType = new QComboBox(grpFilters);
    cboDateFilterType->setObjectName("cboDateFilterType");
    cboDateFilterType->addItems(DatePresetNames());
    // No preset is chosen at first, so the dates are not overwritten until the user picks one.
    cboDateFilterType->setCurrentIndex(-1);
    const auto datePicker = [&](const char* name) {
        auto* picker = new QDateEdit(grpFilters);
        picker->setObjectName(name);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(TConfig::ShortDateFormat());
        return picker;
    };
    dedtFrom = datePicker("dedtFrom");
    dedtTo = datePicker("dedtTo");
    tvFilters = new QTreeWidget(grpFilters);
    tvFilters->setObjectName("tvFilters");
    tvFilters->setProperty("tag", -1);  // employees and resources by name
    tvFilters->setHeaderHidden(true);
    tvFilters->setSelectionMode(QAbstractItemView::ExtendedSelection);
    edtSortBy = new QLineEdit(grpFilters);
    edtSortBy->setObjectName("edtSortBy");
    edtSortBy->setReadOnly(true);
    btnSetSort = new QToolButton(grpFilters);
    btnSetSort->setObjectName("btnSetSort");
    btnSetSort->setText(QStringLiteral("..."));
    btnSetSort->setToolTip(tr("Browse for picture"));

    auto* form = new QFormLayout;
    const auto labelled = [&](const char* name, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, grpFilters);
        label->setObjectName(name);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    labelled("lblDateFilterType", tr("Date Filter Type:"), cboDateFilterType);
    labelled("lblDateFrom", tr("Date From:"), dedtFrom);
    labelled("lblDateTo", tr("Date To:"), dedtTo);
    auto* sortRow = new QWidget(grpFilters);
    auto* sortLayout = new QHBoxLayout(sortRow);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    sortLayout->addWidget(edtSortBy, 1);
    sortLayout->addWidget(btnSetSort);
    auto* layout = new QVBoxLayout(grpFilters);
    layout->addLayout(form);
    layout->addWidget(tvFilters, 1);
    auto* sortLabel = new QLabel(tr("Sort by"), grpFilters);
    sortLabel->setObjectName("lblSortBy");
    sortLabel->setBuddy(edtSortBy);
    layout->addWidget(sortLabel);
    layout->addWidget(sortRow);
    return grpFilters;
}

// On failure the warning is shown and the dialog still opens. The filter tree then lists whatever
// these lists hold.
void TfrmReports::LoadNameLists() {
    try {
        GetEmployeeList(m_dm, m_employees, false);
        GetResourceList(m_dm, m_resources);
    } catch (const AppError& e) {
        Warn(e.message());
    }
}

void TfrmReports::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Brings the dialog to the front and gives it focus each time it is shown.
    raise();
    activateWindow();
}

bool TfrmReports::IsFolderEntry(const QTreeWidgetItem* item) const { return item->data(0, KindRole) == kFolder; }

// Recurses into Children so the tree mirrors the folder structure. Folders and reports are told
// apart by KindRole, not by their icons.
void TfrmReports::AddReportEntries(QTreeWidgetItem* parent, const QList<TReportTreeEntry>& entries) {
    for (const TReportTreeEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(parent, {entry.Caption});
        item->setData(0, KindRole, entry.IsFolder ? kFolder : kReport);
        item->setIcon(0, entry.IsFolder ? FolderIcon() : presenzoIcon(QStringLiteral("report")));
        AddReportEntries(item, entry.Children);
    }
}

void TfrmReports::LoadReportTree() {
    const QString folder = m_config.ReportsPath;
    // A missing or unset folder leaves the current tree as it is; nothing is cleared.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        Warn(tr("The report folder: %1 does not exist.").arg(folder));
        return;
    }
    tvReports->clear();
    QString path = folder;
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\'))) path.chop(1);
    // The tree starts at "Reports"; where that folder is, its hint says.
    auto* root = new QTreeWidgetItem(tvReports, {tr("Reports")});
    // GetSelectedReportFile builds file paths from this stored path, not from the shown caption.
    root->setData(0, PathRole, path);
    root->setToolTip(0, QDir::toNativeSeparators(path));
    root->setData(0, KindRole, kFolder);
    root->setIcon(0, FolderIcon());
    // The scan uses the folder as configured, without the trimming.
    AddReportEntries(root, ScanReportFolder(folder));
    root->setExpanded(true);
}

QString TfrmReports::GetSelectedReportFile() {
    if (tvReports->topLevelItemCount() == 0) {
        Warn(tr("There are no reports to print."));
        return {};
    }
    // The root has no parent, so selecting it counts as having no selection.
    QTreeWidgetItem* selected = tvReports->selectedItems().value(0);
    if (!selected || !selected->parent()) {
        prompts().messageBox(this, tr("You must select a report first."), tr("Error"), mb::MB_OK | mb::MB_ICONWARNING);
        return {};
    }
    QStringList captions;
    // Collects captions from the selected entry up to the root, excluding the root, then puts the
    // folder path in front. For example, report "Hours" in folder "Weekly" gives [path, "Weekly",
    // "Hours"] for ReportFileOfCaptions.
    for (QTreeWidgetItem* item = selected; item->parent(); item = item->parent()) captions.prepend(item->text(0));
    captions.prepend(tvReports->topLevelItem(0)->data(0, PathRole).toString());
    const QString path = ReportFileOfCaptions(captions);
    // Every failure path warns and returns an empty string, which the callers take as nothing to
    // do.
    if (QFileInfo::exists(path)) return path;
    Warn(tr("Missing report file:") + " " + path + ".");
    return {};
}

void TfrmReports::tvReportsChange() {
    QTreeWidgetItem* selected = tvReports->selectedItems().value(0);
    // Selecting a folder entry leaves the filter tree as it was.
    if (selected && !IsFolderEntry(selected)) LoadFilterTree();
}

void TfrmReports::LoadFilterTree() {
    QString query;
    const QString file = GetSelectedReportFile();
    try {
        // Lower-cased so the offer checks below see a single case. If reading the SQL fails, those
        // checks get an empty query, but the tree is still rebuilt.
        query = m_binding->GetReportSQL(file).toLower();
    } catch (const AppError& e) {
        Warn(e.message());
    }
    // Emptied before clear(), because clear() deletes the items this list points to.
    m_filterSelection.clear();
    tvFilters->clear();
    auto* root = new QTreeWidgetItem(tvFilters, {QStringLiteral("Filters")});
    root->setIcon(0, FolderIcon());
    const auto category = [&](const QString& caption, const TNameList& names) {
        auto* node = new QTreeWidgetItem(root, {caption});
        node->setIcon(0, FolderIcon());
        for (const NameListItem& name : names) {
            auto* entry = new QTreeWidgetItem(node, {name.Name});
            entry->setData(0, IdRole, name.Id);
        }
    };
    // Each category appears only when the template's SQL offers it. Its entries carry the person's
    // or resource's id in IdRole.
    if (QueryOffersEmployees(query)) category(QStringLiteral("Employee"), m_employees);
    if (QueryOffersResources(query)) category(QStringLiteral("Resource"), m_resources);
    root->setExpanded(true);
}

void TfrmReports::RememberFilterSelection() {
    const QList<QTreeWidgetItem*> selected = tvFilters->selectedItems();
    // Keeps the order of first selection: deselected items drop out and newly selected ones are
    // appended. Example: select A, Ctrl-select B, deselect A gives [B]; selecting A again gives
    // [B, A].
    m_filterSelection.removeIf([&](QTreeWidgetItem* item) { return !selected.contains(item); });
    for (QTreeWidgetItem* item : selected)
        if (!m_filterSelection.contains(item)) m_filterSelection.append(item);
}

QList<TFilterEntry> TfrmReports::SelectedFilterEntries() const {
    QList<TFilterEntry> entries;
    for (const QTreeWidgetItem* item : m_filterSelection) {
        TFilterEntry entry;
        const QTreeWidgetItem* parent = item->parent();
        // There are three levels. The top "Filters" node has no parent, a category node's parent
        // is that top node, and a name entry's parent is its category, whose caption tells what
        // the id refers to.
        if (!parent) {
            entry.ParentKind = TFilterEntry::Parent::None;
        } else if (!parent->parent()) {
            entry.ParentKind = TFilterEntry::Parent::Root;
            entry.ParentCaption = parent->text(0);
        } else {
            entry.ParentCaption = parent->text(0);
        }
        // Nodes without an id give 0, because an empty QVariant converts to 0.
        entry.Id = item->data(0, IdRole).toLongLong();
        entries.append(entry);
    }
    return entries;
}

void TfrmReports::cboDateFilterTypeChange() {
    // By position: the names shown may be translated.
    const auto range = DatePresetRange(DatePresetNames().value(cboDateFilterType->currentIndex()), platform::Now().date());
    // When DatePresetRange gives no range for the preset, the dates are left as they are.
    if (!range) return;
    dedtFrom->setDate(range->first);
    dedtTo->setDate(range->second);
}

QString TfrmReports::SelectedTemplateForRun() {
    if (tvReports->topLevelItemCount() == 0) {
        Warn(tr("There are no reports to print."));
        return {};
    }
    const QString file = GetSelectedReportFile();
    // Checked after GetSelectedReportFile, so a missing selection is reported first. A From date
    // equal to the To date is allowed.
    if (dedtTo->date() < dedtFrom->date()) {
        Warn(tr("The From date should be earlier than the To date."));
        return {};
    }
    if (!QFileInfo::exists(file)) {
        // An empty name means GetSelectedReportFile already warned, so no second message is shown.
        if (!file.isEmpty()) Warn(file + " " + tr("does not exist."));
        return {};
    }
    return file;
}

void TfrmReports::RunReport(TPrintType PrintType) {
    const QString file = SelectedTemplateForRun();
    if (file.isEmpty()) return;
    QString filter;
    try {
        // A filter error stops the run before anything is printed.
        filter = m_binding->BuildReportFilter(file, dedtFrom->date(), dedtTo->date(), SelectedFilterEntries());
    } catch (const AppError& e) {
        Warn(e.message());
        return;
    }
    // The dialog's own printer is passed, so settings chosen in Print Setup apply to later runs
    // from this dialog.
    PrintReport(*m_binding, file, filter, edtSortBy->text(), PrintType, this, m_printer.get());
}

void TfrmReports::btnPrintSetupClick() {
    // Without a printer set up, only the message is shown.
    if (!PrinterIsSetUp()) {
        Warn(NoPrinterMessage());
        return;
    }
    reportengine::reportUi().choosePrinter(this, *m_printer, 1);
}

void TfrmReports::EditReport() {
    if (tvReports->topLevelItemCount() == 0) {
        Warn(tr("There are no reports to edit."));
        return;
    }
    const QString file = GetSelectedReportFile();
    if (file.isEmpty()) return;
    try {
        // The binding gets the same filter and sort text a run would use, plus the date-range
        // variables, before the designer opens.
        const QString filter =
            m_binding->BuildReportFilter(file, dedtFrom->date(), dedtTo->date(), SelectedFilterEntries());
        m_binding->InitializeReport(file, filter, edtSortBy->text());
        m_binding->WriteDateRangeVariables(dedtFrom->date(), dedtTo->date());
        OpenDesigner();
    } catch (const AppError& e) {
        Warn(e.message());
    } catch (...) {
        // Any other exception is turned into a message instead of escaping the handler.
        Warn(ReportFailureText(std::current_exception()));
    }
    // Reached both after the designer closes and after an error, so the queries are closed either
    // way.
    m_binding->CloseQueries();
}

void TfrmReports::OpenDesigner() {
    // Uses the installed hook when one is set, otherwise the real designer opened on the reports
    // folder.
    if (InstalledDesigner())
        InstalledDesigner()(*m_binding, this);
    else
        OpenReportDesigner(*m_binding, this, m_config.ReportsPath);
}

void TfrmReports::btnNewReportClick() {
    try {
        // A new report does not need a selected template.
        m_binding->StartNewReport();
        OpenDesigner();
    } catch (const AppError& e) {
        Warn(e.message());
    }
}

void TfrmReports::btnSetSortClick() {
    QTreeWidgetItem* selected = tvReports->selectedItems().value(0);
    // The sort fields come from a selected template, so selecting the root or nothing stops here.
    if (!selected || !selected->parent()) {
        prompts().messageBox(this, tr("You must select a report first."), tr("Error"), mb::MB_OK | mb::MB_ICONWARNING);
        return;
    }
    TfrmFieldsDialog dialog(this);
    const QString file = GetSelectedReportFile();
    if (file.isEmpty()) return;
    QString probe;
    try {
        // The template's SQL is turned into a probe query whose column names become the fields
        // offered for sorting.
        probe = MakeFieldProbeQuery(m_binding->GetReportSQL(file).toLower());
    } catch (const AppError& e) {
        Warn(e.message());
        return;
    }
    // Uses the data module's shared qry1. It is closed before and after use, so it is left closed
    // whether or not the probe succeeds.
    TQuery& query = m_dm.qry1;
    try {
        query.Close();
        query.SetSQL(probe);
        OpenReportQuery(m_dm, query);
        dialog.SetFields(query.FieldNames());
        query.Close();
    } catch (const DatabaseError& e) {
        query.Close();
        // On a database error the dialog still opens, with no fields listed.
        ShowADOErrors(e.errors());
    }
    dialog.SelectSortFields(edtSortBy->text());
    // Cancel leaves the sort text unchanged. OK replaces it, with an empty text if nothing was
    // selected.
    if (dialog.exec() == QDialog::Accepted) edtSortBy->setText(dialog.SortText());
}
