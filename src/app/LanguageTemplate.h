#pragma once

#include <QString>
#include <QStringList>

class WindowGallery;

// Every text of the program a language file can translate: the keys of every window's texts
// ([Translations]) and the English texts of the messages ([Messages]), each with its English text.
struct LanguageTexts {
    QList<std::pair<QString, QString>> translations;  // key, English text
    QStringList messages;
};
LanguageTexts CollectLanguageTexts(WindowGallery& gallery);

// The texts the sources hand to tr() or TranslateText() as they stand in the sources.
const QStringList& ProgramMessageTexts();

struct TemplateOutcome {
    int added = 0;
    QStringList obsolete;  // "[Section] key" of keys the program no longer has
};

// Writes `fileName` as a language file holding every key with its English text. A file that
// exists keeps every value it has; the keys it lacks are added with their English texts, and the
// keys the program no longer has are listed (and kept). Throws FileError when it cannot be written.
TemplateOutcome WriteLanguageTemplate(const QString& fileName, const LanguageTexts& texts);

// presenzo --language-template FILE: writes or completes FILE and says what it did on the standard
// output; the exit code.
int RunLanguageTemplate(const QString& fileName);
