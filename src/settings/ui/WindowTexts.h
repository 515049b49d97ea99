#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class LanguageCatalogue;
class QObject;
class QWidget;

// One text a window shows, with the language-file key that translates it.
struct WindowText {
    enum Kind { Caption, Hint, Items, Columns, Placeholder, Message };
    Kind kind = Caption;
    // The [Translations] key (window.control.Caption and so on); for a text of a control without
    // a name, or a column title a model gives, the English text itself, a key of [Messages].
    QString key;
    QString text;
    QString controlName;  // empty for a control without a name
    QPointer<QObject> control;
};

// Every text the window shows or can show: its caption; the captions, hints, item lists and
// placeholder texts of its controls (also those on hidden pages); tab texts (keyed by the page);
// column titles; the captions and hints of its actions and menus. A control whose property "tag"
// is -1 is left out with everything inside it, and so are other windows the window holds.
QList<WindowText> CollectWindowTexts(QWidget* window);

// Replaces the window's texts by the catalogue's: a [Translations] value for the text's key, else
// the [Messages] value for the text as it stands. Controls and actions once translated are marked
// and left alone afterwards, so a text the program has since set (a name, a count) stays.
void TranslateWindowTexts(QWidget* window, const LanguageCatalogue& catalogue);

// The items of a list as one value of the language file: quoted where needed, ";" between them.
QString JoinedItems(const QStringList& items);
