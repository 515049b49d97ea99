/*
 * Replaces a window's texts with those of a language file in the settings format by walking its
 * object tree. TranslateForm opens the file as an IniFile and runs TranslateControl over widgets
 * (captions, tooltips, item lists) and TranslateComponents over actions. It releases the file
 * afterwards, also when an exception passes. The ini member holds a file only during one
 * TranslateForm or TranslateText call, and Translation returns empty otherwise. The list helpers
 * turn an Items value into the texts given to combo boxes, list widgets and radio-button groups.
 */
#include "settings/Localizer.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include "settings/Config.h"
#include "settings/IniFile.h"
#include "util/Errors.h"

namespace {

const QString TranslationsSection = QStringLiteral("Translations");
const QString MessagesSection = QStringLiteral("Messages");
constexpr QChar Delimiter = u';';
constexpr QChar Quote = u'"';

// Blanks and control characters separate unquoted items.
bool IsSeparatorSpace(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

bool HasWritableProperty(const QObject* object, const char* name) {
    // Looked up through the meta-object so any QObject works. A read-only property does not count.
    const int index = object->metaObject()->indexOfProperty(name);
    return index >= 0 && object->metaObject()->property(index).isWritable();
}

// The property that holds what the user reads on a control: a label's or button's text, a group
// box's title, an edit's content.
const char* CaptionProperty(const QObject* control) {
    // The first writable name in this order wins. Null means the caption is not applied.
    for (const char* name : {"text", "title", "plainText"})
        if (HasWritableProperty(control, name)) return name;
    return nullptr;
}

bool SkippedByTag(const QObject* control) {
    bool ok = false;
    // Only a valid integer -1 counts. A missing "tag" converts with ok false, so the control is
    // translated.
    return control->property("tag").toInt(&ok) == -1 && ok;
}

// A quoted item starting at Pos (which holds the quote); a doubled quote inside stands for one.
// Without a closing quote the item runs to the end. Pos ends after the closing quote.
QString ReadQuotedItem(const QString& value, qsizetype& pos) {
    QString item;
    ++pos;
    // Example: `"a""b";x` gives a"b and leaves pos on the ";".
    while (pos < value.size()) {
        const QChar c = value[pos++];
        if (c != Quote) {
            item += c;
        } else if (pos < value.size() && value[pos] == Quote) {
            item += Quote;
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

void SetModelItems(QAbstractItemModel& model, int column, const QStringList& items) {
    // Existing rows are removed first, so the list is replaced rather than extended. If insertRows
    // fails, the control ends up empty.
    if (model.rowCount() > 0) model.removeRows(0, model.rowCount());
    if (items.isEmpty() || !model.insertRows(0, int(items.size()))) return;
    for (int row = 0; row < items.size(); ++row) model.setData(model.index(row, column), items[row], Qt::DisplayRole);
}

QAbstractItemModel* OwnModel(QObject* control) {
    // Only a model that is a direct child of the control is found; otherwise the items stay as
    // they were.
    return control->findChild<QAbstractItemModel*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QObject*> RadioButtonsOf(QObject* control) {
    QList<QObject*> buttons;
    // Direct children only, in children() order, which decides which item goes to which button.
    for (QObject* child : control->children())
        if (child->inherits("QRadioButton")) buttons.append(child);
    return buttons;
}

}  // namespace

TLocalizer::TLocalizer() = default;
TLocalizer::~TLocalizer() = default;

QStringList TLocalizer::SplitDelimitedList(const QString& Value) {
    QStringList items;
    qsizetype pos = 0;
    const qsizetype size = Value.size();
    while (pos < size && IsSeparatorSpace(Value[pos])) ++pos;
    while (pos < size) {
        if (Value[pos] == Quote) {
            items.append(ReadQuotedItem(Value, pos));
        } else {
            const qsizetype start = pos;
            while (pos < size && !IsSeparatorSpace(Value[pos]) && Value[pos] != Delimiter) ++pos;
            items.append(Value.mid(start, pos - start));
        }
        while (pos < size && IsSeparatorSpace(Value[pos])) ++pos;
        if (pos < size && Value[pos] == Delimiter) {
            // Needed only at the end; anywhere else the next pass of the loop reads the item after
            // the ";".
            if (pos + 1 == size) items.append(QString());
            do {
                ++pos;
            } while (pos < size && IsSeparatorSpace(Value[pos]));
        }
    }
    return items;
}

QString TLocalizer::QuoteListBoxItems(const QString& Value) {
    static const QString quotedDelimiter = QStringLiteral("\";\"");
    // A value such as `"A";"B"` is taken as already quoted and passed through unchanged.
    if (Value.contains(quotedDelimiter)) return Value;
    QString quoted = Value;
    quoted.replace(Delimiter, quotedDelimiter);
    return Quote + quoted + Quote;
}

bool TLocalizer::OpenLanguageFile() {
    const QFileInfo file(LanguageFile);
    // Returning false lets callers keep built-in texts. Each call builds a new IniFile, so the
    // file is read again.
    if (LanguageFile.isEmpty() || !file.exists()) return false;
    if (!file.isFile() || !file.isReadable())
        throw FileError(QStringLiteral("Could not read the language file %1.").arg(LanguageFile));
    ini = std::make_unique<IniFile>(LanguageFile);
    return true;
}

QString TLocalizer::Translation(const QString& Key) const {
    return ini ? ini->readString(TranslationsSection, Key, QString()) : QString();
}

void TLocalizer::TranslateForm(QObject* Form) {
    if (!Form || !OpenLanguageFile()) return;
    const QString formName = Form->objectName();
    try {
        TranslateControl(Form, formName, true);
        TranslateComponents(Form, formName);
    } catch (...) {
        // The file is released on both paths, so nothing stays loaded between calls.
        ini.reset();
        throw;
    }
    ini.reset();
}

QString TLocalizer::TranslateText(const QString& Text) {
    if (!OpenLanguageFile()) return Text;
    // The file is opened and released for each message.
    const QString value = ini->readString(MessagesSection, Text, QString());
    ini.reset();
    return value.isEmpty() ? Text : value;
}

void TLocalizer::TranslateControl(QObject* Control, const QString& FormName, bool IsForm) {
    // For the form itself objectName equals FormName, so "frmMessage" looks up its hint as
    // "frmMessage.frmMessage.Hint".
    const QString prefix = FormName + u'.' + Control->objectName();
    // Unnamed controls get no lookups, but their children are still visited below.
    if (IsForm || !Control->objectName().isEmpty()) {
        const QString caption = Translation(IsForm ? FormName + QStringLiteral(".Caption") : prefix + ".Caption");
        const char* property = IsForm ? "windowTitle" : CaptionProperty(Control);
        if (!caption.isEmpty() && property) Control->setProperty(property, caption);

        const QString hint = Translation(prefix + QStringLiteral(".Hint"));
        if (!hint.isEmpty() && HasWritableProperty(Control, "toolTip")) Control->setProperty("toolTip", hint);

        const QString items = Translation(prefix + QStringLiteral(".Items"));
        if (!items.isEmpty()) TranslateItems(Control, items);
    }
    for (QObject* child : Control->children())
        if (child->isWidgetType() && !SkippedByTag(child)) TranslateControl(child, FormName, false);
}

void TLocalizer::TranslateItems(QObject* Control, const QString& Value) {
    // The combo box column comes from its modelColumn property.
    if (Control->inherits("QComboBox")) {
        if (QAbstractItemModel* model = OwnModel(Control))
            SetModelItems(*model, Control->property("modelColumn").toInt(), SplitDelimitedList(Value));
    } else if (Control->inherits("QListWidget")) {
        if (QAbstractItemModel* model = OwnModel(Control))
            SetModelItems(*model, 0, SplitDelimitedList(QuoteListBoxItems(Value)));
    } else if (const QList<QObject*> buttons = RadioButtonsOf(Control); !buttons.isEmpty()) {
        const QStringList items = SplitDelimitedList(Value);
        // Extra items or extra buttons are ignored.
        for (int i = 0; i < buttons.size() && i < items.size(); ++i) buttons[i]->setProperty("text", items[i]);
    }
}

// Menu items (actions) anywhere in the window's ownership tree, whether or not a widget shows
// them.
void TLocalizer::TranslateComponents(QObject* Component, const QString& FormName) {
    // Every child is walked, widget or not and regardless of tag. Only named actions are
    // translated.
    for (QObject* child : Component->children()) {
        if (child->inherits("QAction") && !child->objectName().isEmpty()) {
            const QString caption = Translation(FormName + u'.' + child->objectName() + QStringLiteral(".Caption"));
            if (!caption.isEmpty()) child->setProperty("text", caption);
        }
        TranslateComponents(child, FormName);
    }
}

QString LanguageFileFor(const QString& Folder, const QString& Language) {
    // The comparison is exact and case-sensitive, so "english" still produces a file name.
    if (Language == QLatin1String("English")) return QString();
    // fileName() drops any folder part, so "../x/German" gives "German".
    const QString name = QFileInfo(Language).fileName();
    if (name.isEmpty()) return QString();
    QString folder = Folder;
    // An empty Folder gives the relative path "Languages/<name>.lng".
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
    return folder + QStringLiteral("Languages/") + name + QStringLiteral(".lng");
}

void TranslateWindow(TConfig& Config, QObject* Form) {
    const QString file = LanguageFileFor(Config.DataPath, Config.Language);
    if (file.isEmpty()) return;
    // Stored before translating so TranslateForm reads this file. It stays set afterwards, and
    // ProgramLanguageFile falls back to it.
    Config.Localizer()->LanguageFile = file;
    Config.Localizer()->TranslateForm(Form);
}
