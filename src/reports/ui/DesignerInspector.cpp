/*
 * Builds a two-column property grid for what the design document has selected: the selected
 * objects first, else the selected band, else the page. Rebuild throws away every row and builds
 * them again whenever the document signals a change or a new selection. Each Add helper makes one
 * editor and ties it to an apply function that calls the document's edit methods through Commit,
 * which turns a ReportError into a warning box. Line editors are recorded as TypedValue entries,
 * so text typed but not yet confirmed can be detected and applied on demand, and a refused value
 * puts the old text back. m_committing delays a rebuild until the editor whose signal made the
 * change has returned.
 */
#include "reports/ui/DesignerInspector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <utility>

#include "reportengine/ReportError.h"
#include "util/Messages.h"
#include "util/Prompts.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

// Parallel to kFrameSides: caption i names mask i. The Frame choice uses one index for both, so an
// entry added to one list needs its partner in the other.
const QStringList kFrames{QObject::tr("None"),           QObject::tr("All"),           QObject::tr("Top"),
                          QObject::tr("Bottom"),         QObject::tr("Left"),          QObject::tr("Right"),
                          QObject::tr("Top and bottom"), QObject::tr("Left and right")};
const int kFrameSides[] = {0,
                           Frame::Left | Frame::Right | Frame::Top | Frame::Bottom,
                           Frame::Top,
                           Frame::Bottom,
                           Frame::Left,
                           Frame::Right,
                           Frame::Top | Frame::Bottom,
                           Frame::Left | Frame::Right};

// Only an exact mask matches. A mix such as Top|Left matches no entry and gives -1, so the Frame
// combo starts with no item shown.
int frameIndex(int sides) {
    for (int i = 0; i < int(std::size(kFrameSides)); ++i)
        if (kFrameSides[i] == sides) return i;
    return -1;
}

// For example, a bold 13 px Arial font reads "Arial, 13 px, bold".
QString fontText(const QFont& font) {
    QStringList parts{font.family(), QObject::tr("%1 px").arg(font.pixelSize())};
    if (font.bold()) parts << QObject::tr("bold");
    if (font.italic()) parts << QObject::tr("italic");
    if (font.underline()) parts << QObject::tr("underlined");
    return parts.join(QStringLiteral(", "));
}

// Uses up to 10 significant digits with trailing zeros dropped, so 12.5 shows as "12.5" and
// 0.30000000000000004 shows as "0.3".
QString numberText(double v) { return QString::number(v, 'g', 10); }

}  // namespace

// The table items themselves are never selected or edited; every value is changed through the
// widget placed in column 1.
DesignerInspector::DesignerInspector(DesignDocument& doc, EditExpression editExpression, QWidget* parent)
    : QTableWidget(0, 2, parent), m_doc(doc), m_editExpression(std::move(editExpression)) {
    setObjectName("grdInspector");
    setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each signal that arrives during a commit queues a rebuild of its own, so one commit that
    // both changes and reselects queues two.
    auto rebuild = [this] {
        // An editor that made the change is still sending its signal: it goes once that is done.
        if (m_committing)
            QTimer::singleShot(0, this, &DesignerInspector::Rebuild);
        else
            Rebuild();
    };
    connect(&m_doc, &DesignDocument::changed, this, rebuild);
    connect(&m_doc, &DesignDocument::selectionChanged, this, rebuild);
    Rebuild();
}

// Rebuild clears the names of old editors before they are deleted, so this lookup only finds
// widgets of the current rows. For an expression row, "insp"+key is the line editor inside the
// holder.
QWidget* DesignerInspector::Editor(const QString& property) const {
    return findChild<QWidget*>(QStringLiteral("insp") + property);
}

// Only ReportError is caught; the user is told, and false goes back to the caller.
bool DesignerInspector::Commit(const std::function<void()>& change) {
    m_committing = true;
    bool done = true;
    try {
        change();
    } catch (const reportengine::ReportError& e) {
        done = false;
        // Cleared before the warning box opens, so a signal that arrives while the box is up
        // rebuilds at once instead of being queued as part of the commit.
        m_committing = false;
        ShowMessageBox(e.message(), mb::MB_ICONWARNING);
    }
    m_committing = false;
    return done;
}

// The record is shared by m_typed and by the editingFinished connection. A Rebuild that clears
// m_typed leaves the connection's copy alive, and the QPointer turns null once the editor is
// deleted.
void DesignerInspector::Track(QLineEdit* edit, const QString& shown, std::function<void(const QString&)> apply) {
    auto value = std::make_shared<TypedValue>(TypedValue{edit, shown, std::move(apply)});
    m_typed.push_back(value);
    // textEdited fires only for user typing, not for setText, so values placed by code never count
    // as pending.
    connect(edit, &QLineEdit::editingFinished, this, [this, value] { CommitTyped(*value); });
    connect(edit, &QLineEdit::textEdited, this, &DesignerInspector::pendingEditChanged);
}

// Returns true when there is nothing to do: the editor is gone, or its text still equals the last
// applied text.
bool DesignerInspector::CommitTyped(TypedValue& value) {
    if (!value.edit || value.edit->text() == value.shown) return true;
    const QString typed = value.edit->text();
    // shown takes the typed text before apply runs. An editingFinished that arrives during the
    // apply, for example when focus moves to a warning box, then finds nothing new and does not
    // apply the value twice.
    const QString before = std::exchange(value.shown, typed);
    if (Commit([&] { value.apply(typed); })) return true;
    // On refusal the last accepted text returns to the editor. setText emits no textEdited, so the
    // pending state is announced here.
    value.shown = before;
    if (value.edit) value.edit->setText(before);
    emit pendingEditChanged();
    return false;
}

// Records whose editor has been deleted are skipped.
bool DesignerInspector::HasPendingEdit() const {
    return std::any_of(m_typed.cbegin(), m_typed.cend(),
                       [](const auto& v) { return v->edit && v->edit->text() != v->shown; });
}

bool DesignerInspector::CommitPendingEdits() {
    // Applying one rebuilds the editors later; the list in hand stays as it is until then.
    const auto typed = m_typed;
    // Stops at the first refused value; any later editors keep their typed text pending.
    for (const auto& value : typed)
        if (!CommitTyped(*value)) return false;
    return true;
}

void DesignerInspector::Rebuild() {
    // Old editors go once the event loop is back, in case one of them is still in a signal.
    for (int row = 0; row < rowCount(); ++row) {
        if (QWidget* w = cellWidget(row, 1)) {
            // Children are renamed too, because an expression row names its inner line editor and
            // button "insp…".
            w->setObjectName(QString());
            for (QWidget* child : w->findChildren<QWidget*>()) child->setObjectName(QString());
            removeCellWidget(row, 1);
            // Hidden so the old editor is not painted while it waits for deletion.
            w->hide();
            w->deleteLater();
        }
    }
    setRowCount(0);
    // Typed values not yet applied in the old editors are dropped here; a caller that wants them
    // must call CommitPendingEdits first.
    m_typed.clear();
    if (!m_doc.selectedObjects().isEmpty())
        BuildObjectRows();
    else if (!m_doc.selectedBand().isEmpty())
        BuildBandRows(m_doc.selectedBand());
    else
        BuildPageRows();
    // Sizes the caption column to its longest caption, while the value column stretches to fill
    // the rest.
    resizeColumnToContents(0);
}

// The caption cell carries the property key as its tooltip.
void DesignerInspector::AddRow(const QString& key, const QString& caption, QWidget* editor) {
    const int row = rowCount();
    insertRow(row);
    auto* item = new QTableWidgetItem(caption);
    item->setToolTip(key);
    setItem(row, 0, item);
    // Editors that already have a name keep it; AddText names its own widgets, so this covers the
    // other editor kinds.
    if (editor->objectName().isEmpty()) editor->setObjectName(QStringLiteral("insp") + key);
    setCellWidget(row, 1, editor);
}

void DesignerInspector::AddText(const QString& key, const QString& caption, const QString& value,
                                std::function<void(const QString&)> apply, bool expression, bool textMode) {
    auto* edit = new QLineEdit;
    // Texts of any length are taken whole (a line editor cuts at 32,767 characters unless told).
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setText(value);
    edit->setObjectName(QStringLiteral("insp") + key);
    edit->setFrame(false);
    // The starting value is also the baseline, so the row is not pending until the user types.
    Track(edit, value, apply);
    if (!expression) {
        AddRow(key, caption, edit);
        return;
    }
    // Expression rows put the editor and a "..." button in one holder widget. The holder gets the
    // "Row" suffix, so "insp"+key still points at the line editor.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("insp") + key + QStringLiteral("Row"));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit, 1);
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("insp") + key + QStringLiteral("Button"));
    more->setText(QStringLiteral("..."));
    more->setToolTip(tr("Open the expression editor"));
    layout->addWidget(more);
    // The expression editor opens on the editor's current text, including anything typed but not
    // applied. When it is accepted, the result goes into the editor and every pending editor is
    // applied, not only this one. Cancelling, or having no callback, changes nothing.
    connect(more, &QToolButton::clicked, this, [this, edit, textMode] {
        QString text = edit->text();
        if (!m_editExpression || !m_editExpression(textMode, text)) return;
        edit->setText(text);
        CommitPendingEdits();
    });
    AddRow(key, caption, holder);
}

void DesignerInspector::AddNumber(const QString& key, const QString& caption, double value,
                                  std::function<void(double)> apply) {
    auto* edit = new QLineEdit(numberText(value));
    edit->setFrame(false);
    // Lets the user type values from -100000 to 100000 with up to 4 decimals.
    edit->setValidator(new QDoubleValidator(-100000, 100000, 4, edit));
    // The text is read in the user's locale first, then in the C form with a dot. The number is
    // compared with the value the row was built with: replacing "10" with "10.0" changes the text
    // but applies nothing, so no undo step is made. Unparsable text is also ignored.
    Track(edit, edit->text(), [value, apply](const QString& text) {
        bool ok = false;
        const double v = QLocale().toDouble(text, &ok);
        const double number = ok ? v : text.toDouble(&ok);
        if (ok && number != value) apply(number);
    });
    AddRow(key, caption, edit);
}

void DesignerInspector::AddCheck(const QString& key, const QString& caption, bool value,
                                 std::function<void(bool)> apply) {
    auto* check = new QCheckBox;
    check->setChecked(value);
    // A check box applies on every toggle and is not tracked, so it never counts as pending.
    connect(check, &QCheckBox::toggled, this, [this, apply](bool on) { Commit([&] { apply(on); }); });
    AddRow(key, caption, check);
}

void DesignerInspector::AddChoice(const QString& key, const QString& caption, const QStringList& items, int current,
                                  std::function<void(int)> apply) {
    auto* combo = new QComboBox;
    combo->addItems(items);
    combo->setCurrentIndex(current);
    // activated fires only for a user's choice, not for setCurrentIndex above. Choosing the item
    // that was current when the row was built does nothing.
    connect(combo, &QComboBox::activated, this, [this, apply, current](int index) {
        if (index != current) Commit([&] { apply(index); });
    });
    AddRow(key, caption, combo);
}

// The combo is editable, and its line editor is tracked, so a typed colour is pending like typed
// text. The baseline is value.name(), the "#rrggbb" form, or "None" for an invalid colour.
void DesignerInspector::AddColour(const QString& key, const QString& caption, const QColor& value, bool allowNone,
                                  std::function<void(const QColor&)> apply) {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    if (allowNone) combo->addItem(tr("None"));
    for (const char* name : {"black", "white", "gray", "silver", "red", "maroon", "green", "navy", "blue", "yellow"})
        combo->addItem(QString::fromLatin1(name));
    const QString current = value.isValid() ? value.name() : tr("None");
    combo->setCurrentText(current);
    combo->setToolTip(tr("A colour name or #RRGGBB"));
    // "None", in any case, means an invalid QColor, that is no colour, and is applied only where
    // allowNone is set. Any other text must parse as a colour name or #RRGGBB; otherwise nothing
    // is applied.
    Track(combo->lineEdit(), current, [this, apply, allowNone](const QString& typed) {
        const QString text = typed.trimmed();
        QColor colour;
        if (text.compare(tr("None"), Qt::CaseInsensitive) != 0) {
            colour = QColor::fromString(text);
            if (!colour.isValid()) return;
        } else if (!allowNone) {
            return;
        }
        apply(colour);
    });
    // Choosing a list item puts its text in the line editor, so the normal pending-edit path
    // applies it.
    connect(combo, &QComboBox::activated, this, [this] { CommitPendingEdits(); });
    AddRow(key, caption, combo);
}

void DesignerInspector::AddButton(const QString& key, const QString& caption, const QString& text,
                                  std::function<void()> click) {
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 2px;"));
    // The click runs inside Commit, so a ReportError it raises becomes a warning instead of
    // escaping the slot.
    connect(button, &QPushButton::clicked, this, [this, click] { Commit(click); });
    AddRow(key, caption, button);
}

// Applies the edit to every selected object as a single step, captioned "Change <what>".
void DesignerInspector::EditSelected(const QString& what, const std::function<void(ReportObject&)>& edit) {
    m_doc.editObjects(m_doc.selectedObjects(), tr("Change %1").arg(what), edit);
}

// The first selected object supplies every value shown, but each edit applies to the whole
// selection. With no such object, no rows are built.
void DesignerInspector::BuildObjectRows() {
    const QStringList names = m_doc.selectedObjects();
    const ReportObject* first = m_doc.object(names.first());
    if (!first) return;
    const ReportObject o = *first;
    if (names.size() == 1) {
        // The old name is captured when the row is built. A new name must not be empty and must
        // not be used by any object or band. The selection is then set to the new name, because
        // the selection is kept as names.
        AddText("Name", tr("Name"), o.name, [this, old = o.name](const QString& name) {
            const QString trimmed = name.trimmed();
            if (trimmed.isEmpty() || m_doc.findObject(trimmed).valid() || m_doc.findBand(trimmed).valid()) {
                ShowMessageBox(tr("The name \"%1\" cannot be used: it is empty or taken.").arg(trimmed),
                               mb::MB_ICONWARNING);
                return;
            }
            m_doc.editObjects({old}, tr("Rename"), [&](ReportObject& obj) { obj.name = trimmed; });
            m_doc.select({trimmed});
        });
    }
    // Places and sizes stay inside the band; an object shown at its edge shows where it is drawn.
    const QRectF shown = m_doc.shownGeometry(*m_doc.band(m_doc.bandOfObject(o.name)), o);
    // Builds the apply function for one coordinate, which setObjectGeometry applies to every
    // selected object. With two objects selected, typing Width 50 gives both a width of 50, and
    // typing Left 10 moves both to x 10.
    auto geometry = [this](const QString& what, std::function<void(QRectF&, double)> set) {
        return [this, what, set](double v) {
            m_doc.setObjectGeometry(m_doc.selectedObjects(), tr("Change %1").arg(what), [&](QRectF& r) { set(r, v); });
        };
    };
    AddNumber("Left", tr("Left"), shown.left(), geometry(tr("Left"), [](QRectF& r, double v) { r.moveLeft(v); }));
    AddNumber("Top", tr("Top"), shown.top(), geometry(tr("Top"), [](QRectF& r, double v) { r.moveTop(v); }));
    AddNumber("Width", tr("Width"), shown.width(), geometry(tr("Width"), [](QRectF& r, double v) { r.setWidth(v); }));
    AddNumber("Height", tr("Height"), shown.height(),
              geometry(tr("Height"), [](QRectF& r, double v) { r.setHeight(v); }));
    AddCheck("Visible", tr("Visible"), o.visible,
             [this](bool v) { EditSelected(tr("Visible"), [v](ReportObject& x) { x.visible = v; }); });

    // Shared by text and picture objects; it reads o by reference and runs at once, while o is
    // still in scope.
    auto frameRows = [&] {
        AddChoice("Frame", tr("Frame"), kFrames, frameIndex(o.frame.sides), [this](int i) {
            EditSelected(tr("Frame"), [i](ReportObject& x) { x.frame.sides = kFrameSides[i]; });
        });
        AddNumber("FrameWidth", tr("Frame width"), o.frame.width,
                  [this](double v) { EditSelected(tr("Frame width"), [v](ReportObject& x) { x.frame.width = v; }); });
        AddColour("FrameColor", tr("Frame colour"), o.frame.color, false, [this](const QColor& c) {
            EditSelected(tr("Frame colour"), [c](ReportObject& x) { x.frame.color = c; });
        });
    };
    // Shared by text objects and check boxes.
    auto dataRows = [&] {
        AddText("DataSet", tr("Data set"), o.dataSetName, [this](const QString& v) {
            EditSelected(tr("Data set"), [v](ReportObject& x) { x.dataSetName = v; });
        });
        AddText("DataField", tr("Data field"), o.dataField, [this](const QString& v) {
            EditSelected(tr("Data field"), [v](ReportObject& x) { x.dataField = v; });
        });
    };
    // Unsupported objects get only the rows common to all objects above.
    switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo:
            // An expression row in text mode, meaning a text with [expressions] in it.
            AddText(
                "Text", tr("Text"), o.text,
                [this](const QString& v) { EditSelected(tr("Text"), [v](ReportObject& x) { x.text = v; }); }, true,
                true);
            AddButton("Font", tr("Font"), fontText(o.font), [this, font = o.font] {
                // The font dialog works in points; templates size fonts in pixels of 96 per inch.
                QFont chosen = font;
                // For example, 16 px becomes 12 pt for the dialog.
                if (font.pixelSize() > 0) chosen.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
                // The dialog starts on the face the text is drawn in (a template's "Arial" is drawn in
                // its stand-in here); left on it, the text keeps the family the template names.
                const QString drawnIn = QFontInfo(chosen).family();
                chosen.setFamily(drawnIn);
                if (!prompts().chooseFont(this, chosen, tr("Font"))) return;
                if (chosen.family() == drawnIn) chosen.setFamily(font.family());
                // If the dialog gives back a point size, it is turned back into pixels; 12 pt
                // becomes 16 px.
                if (chosen.pixelSize() <= 0) chosen.setPixelSize(int(std::lround(chosen.pointSizeF() * 96.0 / 72.0)));
                chosen.setPixelSize(chosen.pixelSize());
                EditSelected(tr("Font"), [chosen](ReportObject& x) {
                    x.font = chosen;
                    // Every font set here is stored with hinting turned off.
                    x.font.setHintingPreference(QFont::PreferNoHinting);
                });
            });
            AddColour("FontColor", tr("Font colour"), o.fontColor, false, [this](const QColor& c) {
                EditSelected(tr("Font colour"), [c](ReportObject& x) { x.fontColor = c; });
            });
            AddColour("Color", tr("Fill"), o.fill, true,
                      [this](const QColor& c) { EditSelected(tr("Fill"), [c](ReportObject& x) { x.fill = c; }); });
            frameRows();
            // The caption order must follow the HAlign enum, because the index is cast both ways;
            // the same holds for VAlign, FormatKind and ShapeKind below.
            AddChoice("HAlign", tr("Horizontal alignment"), {tr("Left"), tr("Right"), tr("Center"), tr("Justify")},
                      int(o.hAlign),
                      [this](int i) { EditSelected(tr("Alignment"), [i](ReportObject& x) { x.hAlign = HAlign(i); }); });
            AddChoice("VAlign", tr("Vertical alignment"), {tr("Top"), tr("Bottom"), tr("Center")}, int(o.vAlign),
                      [this](int i) { EditSelected(tr("Alignment"), [i](ReportObject& x) { x.vAlign = VAlign(i); }); });
            AddCheck("WordWrap", tr("Word wrap"), o.wordWrap,
                     [this](bool v) { EditSelected(tr("Word wrap"), [v](ReportObject& x) { x.wordWrap = v; }); });
            // Any stretch mode other than None shows as checked. Toggling stores only ActualHeight
            // or None, so another mode is replaced on the first toggle.
            AddCheck("CanGrow", tr("Can grow"), o.stretch != StretchMode::None, [this](bool v) {
                EditSelected(tr("Can grow"),
                             [v](ReportObject& x) { x.stretch = v ? StretchMode::ActualHeight : StretchMode::None; });
            });
            AddChoice("DisplayFormatKind", tr("Display format"),
                      {tr("Text"), tr("Number"), tr("Date and time"), tr("Yes/No")}, int(o.formatKind), [this](int i) {
                          EditSelected(tr("Display format"), [i](ReportObject& x) { x.formatKind = FormatKind(i); });
                      });
            AddText("DisplayFormatString", tr("Format"), o.formatString, [this](const QString& v) {
                EditSelected(tr("Format"), [v](ReportObject& x) { x.formatString = v; });
            });
            AddCheck("HideZeros", tr("Hide zeros"), o.hideZeros,
                     [this](bool v) { EditSelected(tr("Hide zeros"), [v](ReportObject& x) { x.hideZeros = v; }); });
            dataRows();
            break;
        case ObjectKind::Shape:
            AddChoice("Shape", tr("Shape"), {tr("Rectangle"), tr("Rounded rectangle"), tr("Ellipse")}, int(o.shape),
                      [this](int i) { EditSelected(tr("Shape"), [i](ReportObject& x) { x.shape = ShapeKind(i); }); });
            AddColour("Color", tr("Fill"), o.fill, true,
                      [this](const QColor& c) { EditSelected(tr("Fill"), [c](ReportObject& x) { x.fill = c; }); });
            AddNumber("FrameWidth", tr("Line width"), o.frame.width, [this](double v) {
                EditSelected(tr("Line width"), [v](ReportObject& x) { x.frame.width = v; });
            });
            AddColour("FrameColor", tr("Line colour"), o.frame.color, false, [this](const QColor& c) {
                EditSelected(tr("Line colour"), [c](ReportObject& x) { x.frame.color = c; });
            });
            break;
        case ObjectKind::Line:
            AddNumber("FrameWidth", tr("Line width"), o.frame.width, [this](double v) {
                EditSelected(tr("Line width"), [v](ReportObject& x) { x.frame.width = v; });
            });
            AddColour("FrameColor", tr("Line colour"), o.frame.color, false, [this](const QColor& c) {
                EditSelected(tr("Line colour"), [c](ReportObject& x) { x.frame.color = c; });
            });
            AddCheck("Diagonal", tr("Diagonal"), o.diagonal,
                     [this](bool v) { EditSelected(tr("Diagonal"), [v](ReportObject& x) { x.diagonal = v; }); });
            break;
        case ObjectKind::Picture:
            AddButton("Picture", tr("Picture"), o.picture.isNull() ? tr("(none) Load...") : tr("Load another..."),
                      [this] {
                          // A cancelled file dialog gives an empty path and changes nothing.
                          const QString path = prompts().openFileName(this, tr("Picture"), QString(),
                                                                      tr("Pictures (*.png *.jpg *.jpeg *.bmp)"));
                          if (path.isEmpty()) return;
                          // A file that cannot be decoded is reported, and the picture is left as
                          // it was.
                          const QImage image = QImageReader(path).read();
                          if (image.isNull()) {
                              ShowMessageBox(tr("The picture %1 cannot be read.").arg(path), mb::MB_ICONWARNING);
                              return;
                          }
                          EditSelected(tr("Picture"), [image](ReportObject& x) { x.picture = image; });
                      });
            AddCheck("KeepAspectRatio", tr("Keep aspect ratio"), o.keepAspectRatio, [this](bool v) {
                EditSelected(tr("Keep aspect ratio"), [v](ReportObject& x) { x.keepAspectRatio = v; });
            });
            AddCheck("Stretched", tr("Stretched"), o.stretchPicture,
                     [this](bool v) { EditSelected(tr("Stretched"), [v](ReportObject& x) { x.stretchPicture = v; }); });
            frameRows();
            break;
        case ObjectKind::CheckBox:
            AddText(
                "Expression", tr("Expression"), o.checkExpression,
                [this](const QString& v) {
                    EditSelected(tr("Expression"), [v](ReportObject& x) { x.checkExpression = v; });
                },
                true, false);
            AddCheck("Checked", tr("Checked"), o.checked,
                     [this](bool v) { EditSelected(tr("Checked"), [v](ReportObject& x) { x.checked = v; }); });
            // Index 0 is the cross and index 1 the check mark.
            AddChoice("CheckStyle", tr("Mark"), {tr("Cross"), tr("Check")}, o.checkIsCross ? 0 : 1,
                      [this](int i) { EditSelected(tr("Mark"), [i](ReportObject& x) { x.checkIsCross = i == 0; }); });
            AddColour("CheckColor", tr("Mark colour"), o.checkColor, false, [this](const QColor& c) {
                EditSelected(tr("Mark colour"), [c](ReportObject& x) { x.checkColor = c; });
            });
            dataRows();
            break;
        case ObjectKind::Unsupported: break;
    }
}

// Every edit from these rows goes to the band by the name it had when the rows were built.
void DesignerInspector::BuildBandRows(const QString& name) {
    const Band* found = m_doc.band(name);
    if (!found) return;
    const Band b = *found;
    auto editBand = [this, name](const QString& what, std::function<void(Band&)> f) {
        m_doc.editBand(name, tr("Change %1").arg(what), f);
    };
    // Follows the same name rule as objects, then selects the band under its new name.
    AddText("Name", tr("Name"), b.name, [this, name](const QString& v) {
        const QString trimmed = v.trimmed();
        if (trimmed.isEmpty() || m_doc.findObject(trimmed).valid() || m_doc.findBand(trimmed).valid()) {
            ShowMessageBox(tr("The name \"%1\" cannot be used: it is empty or taken.").arg(trimmed),
                           mb::MB_ICONWARNING);
            return;
        }
        m_doc.editBand(name, tr("Rename"), [&](Band& x) { x.name = trimmed; });
        m_doc.selectBand(trimmed);
    });
    AddNumber("Height", tr("Height"), b.height,
              [editBand](double v) { editBand(tr("Height"), [v](Band& x) { x.height = std::max(4.0, v); }); });
    AddCheck("Visible", tr("Visible"), b.visible,
             [editBand](bool v) { editBand(tr("Visible"), [v](Band& x) { x.visible = v; }); });
    AddCheck("Stretched", tr("Can grow"), b.canGrow,
             [editBand](bool v) { editBand(tr("Can grow"), [v](Band& x) { x.canGrow = v; }); });
    AddCheck("KeepTogether", tr("Keep together"), b.keepTogether,
             [editBand](bool v) { editBand(tr("Keep together"), [v](Band& x) { x.keepTogether = v; }); });
    AddCheck("StartNewPage", tr("Start new page"), b.startNewPage,
             [editBand](bool v) { editBand(tr("Start new page"), [v](Band& x) { x.startNewPage = v; }); });
    if (b.isData()) {
        // The list holds the two template data sets first, then the document's other data sets,
        // then the band's own data set if no other entry has it. So a non-empty current data set
        // is always in the list, and an empty one gives index -1, showing no item.
        QStringList sets{QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset2")};
        for (const QString& s : m_doc.reportTemplate().dataSetNames)
            if (!sets.contains(s)) sets << s;
        if (!b.dataSetName.isEmpty() && !sets.contains(b.dataSetName)) sets << b.dataSetName;
        AddChoice("DataSet", tr("Data set"), sets, int(sets.indexOf(b.dataSetName)),
                  [editBand, sets](int i) { editBand(tr("Data set"), [&](Band& x) { x.dataSetName = sets[i]; }); });
        AddNumber("RowCount", tr("Row count"), b.rowCount,
                  [editBand](double v) { editBand(tr("Row count"), [v](Band& x) { x.rowCount = int(v); }); });
        AddText(
            "Filter", tr("Filter"), b.filter,
            [editBand](const QString& v) { editBand(tr("Filter"), [v](Band& x) { x.filter = v; }); }, true, false);
    }
    // Only group headers have a condition.
    if (b.kind == BandKind::GroupHeader)
        AddText(
            "Condition", tr("Condition"), b.condition,
            [editBand](const QString& v) { editBand(tr("Condition"), [v](Band& x) { x.condition = v; }); }, true,
            false);
    // Only page headers and footers have this option.
    if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter)
        AddCheck("PrintOnFirstPage", tr("Print on first page"), b.printOnFirstPage,
                 [editBand](bool v) { editBand(tr("Print on first page"), [v](Band& x) { x.printOnFirstPage = v; }); });
    // Only data headers and group headers have this option.
    if (b.kind == BandKind::Header || b.kind == BandKind::GroupHeader)
        AddCheck("ReprintOnNewPage", tr("Reprint on new page"), b.reprintOnNewPage,
                 [editBand](bool v) { editBand(tr("Reprint on new page"), [v](Band& x) { x.reprintOnNewPage = v; }); });
}

// Values come from m_doc.page(), and edits go to the first page of the template.
void DesignerInspector::BuildPageRows() {
    const ReportPage p = m_doc.page();
    auto editPage = [this](const QString& what, std::function<void(ReportPage&)> f) {
        m_doc.change(tr("Change %1").arg(what), [&](ReportTemplate& t) { f(t.pages.front()); });
    };
    // Each entry gives a key, a caption and a pointer to a ReportPage member, and produces one
    // number row. A negative value is stored as 0.
    const std::tuple<const char*, QString, double ReportPage::*> sizes[] = {
        {"PaperWidth", tr("Paper width (mm)"), &ReportPage::paperWidth},
        {"PaperHeight", tr("Paper height (mm)"), &ReportPage::paperHeight},
        {"LeftMargin", tr("Left margin (mm)"), &ReportPage::leftMargin},
        {"RightMargin", tr("Right margin (mm)"), &ReportPage::rightMargin},
        {"TopMargin", tr("Top margin (mm)"), &ReportPage::topMargin},
        {"BottomMargin", tr("Bottom margin (mm)"), &ReportPage::bottomMargin},
    };
    for (const auto& [key, caption, member] : sizes)
        AddNumber(key, caption, p.*member, [editPage, caption = caption, member = member](double v) {
            editPage(caption, [&](ReportPage& page) { page.*member = std::max(0.0, v); });
        });
    AddChoice("Orientation", tr("Orientation"), {tr("Portrait"), tr("Landscape")}, p.landscape ? 1 : 0,
              [editPage](int i) {
                  // Changing orientation also swaps width and height, so a 210 × 297 portrait page
                  // becomes 297 × 210. Choosing the orientation the page already has changes
                  // nothing.
                  editPage(tr("Orientation"), [i](ReportPage& page) {
                      const bool landscape = i == 1;
                      if (landscape == page.landscape) return;
                      page.landscape = landscape;
                      std::swap(page.paperWidth, page.paperHeight);
                  });
              });
}
