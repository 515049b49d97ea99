/*
 * Walks a window's widgets and actions to find every text it shows, each paired with the
 * language-file key that translates it and a setter that replaces it. TextWalker drives both
 * public calls. CollectWindowTexts only lists the texts, while TranslateWindowTexts looks each one
 * up in the catalogue and writes it back. The translation pass marks each visited object with the
 * "languageApplied" property, so later passes over the same window reach only controls and actions
 * added since. Named controls get keys built from the window name, control name and a suffix such
 * as "Caption" or "Items". Unnamed ones are looked up by their English text. Item lists travel as
 * one value built by JoinedItems and are split back by TLocalizer.
 */
#include "settings/ui/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "settings/LanguageCatalogue.h"
#include "settings/Localizer.h"

namespace {

// The dynamic property set on translated objects; ProgramLanguage's event filter checks the same
// name to skip shown widgets already done.
const char* const TranslatedMark = "languageApplied";

// One text slot: what it shows now and how to replace it.
struct Slot {
    WindowText text;
    std::function<void(const QString&)> set;
};
using Visitor = std::function<void(Slot&)>;

// Only a tag that converts to the integer -1 excludes the control, and with it everything inside.
bool SkippedByTag(const QObject* object) {
    bool ok = false;
    return object->property("tag").toInt(&ok) == -1 && ok;
}

// Removes every '&' mnemonic mark, so "&Save" and "Save" compare equal when deciding whether an
// action's tool tip is its own.
QString PlainCaption(QString text) { return text.remove(u'&'); }

class TextWalker {
public:
    // With onlyNew true, the walker skips objects already marked and marks what it visits; with
    // false, it visits everything and marks nothing.
    TextWalker(QWidget* window, Visitor visit, bool onlyNew)
        : m_window(window), m_form(window->objectName()), m_visit(std::move(visit)), m_onlyNew(onlyNew) {}

    void run() {
        // The window's own title is keyed "<window name>.Caption".
        if (isNew(m_window)) {
            report(WindowText::Caption, m_form + QStringLiteral(".Caption"), m_window->windowTitle(), m_window,
                 QString(), [w = m_window](const QString& v) { w->setWindowTitle(v); });
            mark(m_window);
        }
        walkChildren(m_window);
        // Actions are not widgets, so walkChildren never reaches them; a separate walk over all
        // children collects them.
        walkActions(m_window);
    }

private:
    void mark(QObject* object) const {
        // Marking happens only when translating, so collecting texts never hides them from a later
        // translation.
        if (m_onlyNew) object->setProperty(TranslatedMark, true);
    }

    // When collecting, every object counts as new.
    bool isNew(QObject* object) const { return !m_onlyNew || !object->property(TranslatedMark).toBool(); }

    void report(WindowText::Kind kind, const QString& key, const QString& text, QObject* control, const QString& name,
              std::function<void(const QString&)> set) {
        // Blank or whitespace-only texts are never reported, so their setters never run.
        if (text.trimmed().isEmpty()) return;
        Slot slot;
        slot.text.kind = kind;
        slot.text.key = key;
        slot.text.text = text;
        slot.text.control = control;
        slot.text.controlName = name;
        slot.set = std::move(set);
        m_visit(slot);
    }

    // A named control's text has its own key; an unnamed one is known by its English text.
    void emitNamed(QWidget* w, const QString& suffix, WindowText::Kind kind, const QString& text,
                   std::function<void(const QString&)> set) {
        // A button "btnOK" in window "frmConfig" with suffix "Caption" gets key
        // "frmConfig.btnOK.Caption"; without a name, the English text is the key and the kind
        // becomes Message.
        const QString name = w->objectName();
        if (name.isEmpty())
            report(WindowText::Message, text, text, w, name, std::move(set));
        else
            report(kind, m_form + u'.' + name + u'.' + suffix, text, w, name, std::move(set));
    }

    void walkChildren(QWidget* parent) {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Skipping here also skips the recursion below, so a tagged control's whole subtree is
            // left out.
            if (!w || SkippedByTag(w)) continue;
            // Other top-level windows held here are left to their own pass, but menus, which are
            // windows too, belong to this one.
            if (w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
            // A marked widget's own texts are skipped, but its children are still walked, since
            // new controls may have been added inside it.
            if (isNew(w)) {
                walkWidget(w);
                mark(w);
            }
            walkChildren(w);
        }
    }

    void walkWidget(QWidget* w) {
        captionOf(w);
        const auto* tool = qobject_cast<QToolButton*>(w);
        // A tool button showing a default action takes its text and tip from that action, which
        // walkActions reports, so the button's copies are left out.
        const bool showsAction = tool && tool->defaultAction();
        if (!showsAction && !w->toolTip().isEmpty())
            emitNamed(w, QStringLiteral("Hint"), WindowText::Hint, w->toolTip(),
                      [w](const QString& v) { w->setToolTip(v); });
        itemsOf(w);
        columnsOf(w);
        pagesOf(w);
    }

    void captionOf(QWidget* w) {
        // Builds a setter that writes a Qt property by name: "text" for labels and buttons,
        // "title" for group boxes and menus.
        const auto setProperty = [w](const char* property) {
            return [w, property](const QString& v) { w->setProperty(property, v); };
        };
        if (auto* label = qobject_cast<QLabel*>(w)) {
            emitNamed(w, QStringLiteral("Caption"), WindowText::Caption, label->text(), setProperty("text"));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const auto* tool = qobject_cast<QToolButton*>(w);
            if (!(tool && tool->defaultAction()))
                emitNamed(w, QStringLiteral("Caption"), WindowText::Caption, button->text(), setProperty("text"));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            emitNamed(w, QStringLiteral("Caption"), WindowText::Caption, group->title(), setProperty("title"));
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            emitNamed(w, QStringLiteral("Caption"), WindowText::Caption, menu->title(), setProperty("title"));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            emitNamed(w, QStringLiteral("Placeholder"), WindowText::Placeholder, edit->placeholderText(),
                      setProperty("placeholderText"));
        } else if (w->metaObject()->indexOfProperty("title") >= 0 && w->property("title").userType() == QMetaType::QString) {
            emitNamed(w, QStringLiteral("Caption"), WindowText::Caption, w->property("title").toString(),
                      setProperty("title"));
        }
    }

    void itemsOf(QWidget* w) {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // An editable combo box shows what the user typed, so only fixed lists are reported;
            // an empty one has nothing to send.
            if (combo->isEditable() || combo->count() == 0) return;
            QStringList items;
            for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            emitNamed(w, QStringLiteral("Items"), WindowText::Items, JoinedItems(items), [combo](const QString& v) {
                // Items are replaced one by one up to the shorter list, so a translation with
                // fewer items leaves the rest as they were.
                const QStringList translated = TLocalizer::SplitDelimitedList(v);
                for (int i = 0; i < combo->count() && i < translated.size(); ++i) combo->setItemText(i, translated[i]);
            });
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
            if (items.isEmpty()) return;
            emitNamed(w, QStringLiteral("Items"), WindowText::Items, JoinedItems(items), [list](const QString& v) {
                // For list widgets, trees and tab bars, the value passes through QuoteListBoxItems
                // before it is split.
                const QStringList translated = TLocalizer::SplitDelimitedList(TLocalizer::QuoteListBoxItems(v));
                for (int i = 0; i < list->count() && i < translated.size(); ++i) list->item(i)->setText(translated[i]);
            });
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            QStringList items;
            // Only the first column of top-level items is covered; child items and other columns
            // are not reported.
            for (int i = 0; i < tree->topLevelItemCount(); ++i) items << tree->topLevelItem(i)->text(0);
            if (items.isEmpty()) return;
            emitNamed(w, QStringLiteral("Items"), WindowText::Items, JoinedItems(items), [tree](const QString& v) {
                const QStringList translated = TLocalizer::SplitDelimitedList(TLocalizer::QuoteListBoxItems(v));
                for (int i = 0; i < tree->topLevelItemCount() && i < translated.size(); ++i)
                    tree->topLevelItem(i)->setText(0, translated[i]);
            });
        } else if (auto* bar = qobject_cast<QTabBar*>(w); bar && !qobject_cast<QTabWidget*>(bar->parentWidget())) {
            QStringList items;
            for (int i = 0; i < bar->count(); ++i) items << bar->tabText(i);
            if (items.isEmpty()) return;
            emitNamed(w, QStringLiteral("Items"), WindowText::Items, JoinedItems(items), [bar](const QString& v) {
                const QStringList translated = TLocalizer::SplitDelimitedList(TLocalizer::QuoteListBoxItems(v));
                for (int i = 0; i < bar->count() && i < translated.size(); ++i) bar->setTabText(i, translated[i]);
            });
        }
    }

    // Column titles: a widget's own header items by the control's key; a model's titles, which the
    // model translates itself, by their English texts.
    void columnsOf(QWidget* w) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->model()) return;
        QAbstractItemModel* model = view->model();
        QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(w)) header = table->horizontalHeader();
        if (auto* tree = qobject_cast<QTreeView*>(w)) header = tree->header();
        // Views without a visible horizontal header show no titles, so none are reported.
        if (!header || header->isHidden()) return;
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Item widgets and standard item models hold their own header texts, which setHeaderData
        // can replace. A tree widget "lvList" in "frmMain" gives one value keyed
        // "frmMain.lvList.Columns" with all titles joined.
        const bool ownItems = qobject_cast<QTreeWidget*>(w) || qobject_cast<QTableWidget*>(w) ||
                              qobject_cast<QStandardItemModel*>(model);
        if (ownItems && !w->objectName().isEmpty()) {
            report(WindowText::Columns, m_form + u'.' + w->objectName() + QStringLiteral(".Columns"),
                 JoinedItems(titles), w, w->objectName(), [model](const QString& v) {
                     const QStringList translated = TLocalizer::SplitDelimitedList(TLocalizer::QuoteListBoxItems(v));
                     for (int c = 0; c < model->columnCount() && c < translated.size(); ++c)
                         model->setHeaderData(c, Qt::Horizontal, translated[c], Qt::DisplayRole);
                 });
            return;
        }
        // Unnamed item widgets also fall through to here, title by title; empty titles are dropped
        // by report.
        for (int c = 0; c < titles.size(); ++c)
            report(WindowText::Message, titles[c], titles[c], w, w->objectName(), [model, c](const QString& v) {
                model->setHeaderData(c, Qt::Horizontal, v, Qt::DisplayRole);
            });
    }

    void pagesOf(QWidget* w) {
        auto* tabs = qobject_cast<QTabWidget*>(w);
        if (!tabs) return;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            // The setter looks up the page's index when it runs, so the right tab is renamed even
            // if tabs were reordered since.
            emitNamed(page, QStringLiteral("Caption"), WindowText::Caption, tabs->tabText(i),
                      [tabs, page](const QString& v) { tabs->setTabText(tabs->indexOf(page), v); });
        }
    }

    void walkActions(QObject* object) {
        for (QObject* child : object->children()) {
            // The same exclusions as in walkChildren, so actions inside a tagged control or in
            // another window are not reached.
            if (auto* w = qobject_cast<QWidget*>(child); w && (SkippedByTag(w) || (w->isWindow() && !qobject_cast<QMenu*>(w))))
                continue;
            // Separators carry no text; a marked action is skipped, but its children are still
            // walked.
            if (auto* action = qobject_cast<QAction*>(child); action && !action->isSeparator() && isNew(action)) {
                walkAction(action);
                mark(action);
            }
            walkActions(child);
        }
    }

    void walkAction(QAction* action) {
        const QString name = action->objectName();
        const auto key = [&](const QString& suffix) {
            return name.isEmpty() ? QString() : m_form + u'.' + name + u'.' + suffix;
        };
        const auto emitAction = [&](WindowText::Kind kind, const QString& suffix, const QString& text,
                                    std::function<void(const QString&)> set) {
            if (name.isEmpty())
                report(WindowText::Message, text, text, action, name, std::move(set));
            else
                report(kind, key(suffix), text, action, name, std::move(set));
        };
        const QString hint = action->toolTip();
        // A tool tip counts as the action's own only when it differs from both the caption and the
        // icon text without '&'; text "&Save" with tip "Save" has none.
        const bool ownHint = !hint.isEmpty() && hint != PlainCaption(action->text()) &&
                             hint != PlainCaption(action->iconText());
        emitAction(WindowText::Caption, QStringLiteral("Caption"), action->text(), [action, ownHint](const QString& v) {
            action->setText(v);
            // A tip that only repeated the caption follows the translated caption.
            if (!ownHint) action->setToolTip(PlainCaption(v));
        });
        if (ownHint)
            emitAction(WindowText::Hint, QStringLiteral("Hint"), hint, [action](const QString& v) {
                // The status tip follows only when it was equal to the old tool tip.
                if (action->statusTip() == action->toolTip()) action->setStatusTip(v);
                action->setToolTip(v);
            });
    }

    QWidget* m_window;
    QString m_form;
    Visitor m_visit;
    bool m_onlyNew;
};

}  // namespace

QString JoinedItems(const QStringList& items) {
    // Embedded quotes are doubled: He said "hi" becomes "He said ""hi""".
    const auto quoted = [](QString item) { return u'"' + item.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    // A single item stays bare when it is non-empty and has no quote, semicolon or space; OK stays
    // OK, but Save as becomes "Save as".
    if (items.size() == 1) {
        const QString& item = items.first();
        const bool plain = !item.isEmpty() && !item.contains(u'"') && !item.contains(u';') && !item.contains(u' ');
        return plain ? item : quoted(item);
    }
    // Two or more items are all quoted and joined with ';': ["A", "B c"] gives "A";"B c". An empty
    // list gives an empty string.
    QStringList parts;
    for (const QString& item : items) parts << quoted(item);
    return parts.join(u';');
}

QList<WindowText> CollectWindowTexts(QWidget* window) {
    QList<WindowText> texts;
    if (!window) return texts;
    // false: nothing is marked, so collecting leaves the translation state of the window
    // untouched.
    TextWalker(window, [&](Slot& slot) { texts.append(slot.text); }, false).run();
    return texts;
}

void TranslateWindowTexts(QWidget* window, const LanguageCatalogue& catalogue) {
    if (!window) return;
    QList<QObject*> visited;
    TextWalker(
        window,
        [&](Slot& slot) {
            QString value;
            // For all kinds except Message, a [Translations] value for the key is tried first; for
            // Message texts, the key is the text itself.
            if (slot.text.kind != WindowText::Message) value = catalogue.translation(slot.text.key);
            if (value.isEmpty()) value = catalogue.message(slot.text.text);
            // The setter runs only for a non-empty value that differs from what is shown now.
            if (!value.isEmpty() && value != slot.text.text && slot.set) slot.set(value);
        },
        true)
        .run();
}
