/*
 * Gathers every translatable text of the program and writes or completes a language file with
 * them. CollectLanguageTexts opens each window the gallery offers to list its texts, then adds the
 * tip texts and the message texts from the sources, dropping case-folded duplicates.
 * WriteLanguageTemplate adds each key the file lacks with its English text and lists the keys the
 * file has that the program no longer has. RunLanguageTemplate uninstalls the program language,
 * runs both and reports the outcome on the standard output or, for an AppError, on the standard
 * error.
 */
#include "app/LanguageTemplate.h"

#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <QWidget>
#include <cstdio>

#include "app/WindowGallery.h"
#include "help/Tips.h"
#include "settings/IniFile.h"
#include "settings/LanguageCatalogue.h"
#include "settings/ui/ProgramLanguage.h"
#include "settings/ui/WindowTexts.h"
#include "util/Errors.h"

namespace {
const QString Translations = QStringLiteral("Translations");
const QString Messages = QStringLiteral("Messages");

// A key the settings-file format can hold on one line.
bool Writable(const QString& key) {
    // An '=' would split the key from its value, and a leading ';' or '[' would read as a comment
    // or a section header in the usual settings-file format; keys with surrounding spaces are
    // refused too.
    return !key.isEmpty() && !key.contains(u'=') && !key.startsWith(u';') && !key.startsWith(u'[') &&
           key.trimmed() == key;
}
}  // namespace

const QStringList& ProgramMessageTexts() {
    // Built once, on the first call, from the included list.
    static const QStringList texts{
#include "MessageTexts.inc"
    };
    return texts;
}

LanguageTexts CollectLanguageTexts(WindowGallery& gallery) {
    LanguageTexts texts;
    QSet<QString> seenKeys, seenMessages, windowTexts;
    // Messages are compared case-folded and the first spelling wins: "Save" followed by "save"
    // keeps only "Save".
    const auto addMessage = [&](const QString& text) {
        if (!seenMessages.contains(text.toCaseFolded())) {
            seenMessages.insert(text.toCaseFolded());
            texts.messages << text;
        }
    };
    for (const QString& name : gallery.names()) {
        // The holder owns a window made just for this call, so it is freed at the end of each
        // pass; a name with no window is skipped.
        std::unique_ptr<QWidget> holder;
        QWidget* window = gallery.window(name, holder);
        if (!window) continue;
        for (const WindowText& text : CollectWindowTexts(window)) {
            if (text.kind == WindowText::Message) {
                addMessage(text.text);
            } else if (!seenKeys.contains(text.key.toCaseFolded())) {
                seenKeys.insert(text.key.toCaseFolded());
                texts.translations.append({text.key, text.text});
                windowTexts.insert(text.text);
            }
        }
    }
    // Tips start at index 1, so the first entry is never added.
    for (int tip = 1; tip < TipTexts().size(); ++tip) addMessage(TipTexts()[tip].trimmed());
    for (const QString& message : ProgramMessageTexts())
        if (!windowTexts.contains(message)) addMessage(message);
    return texts;
}

TemplateOutcome WriteLanguageTemplate(const QString& fileName, const LanguageTexts& texts) {
    TemplateOutcome outcome;
    IniFile file(fileName);
    // Only a file that does not exist yet is set to UTF-8.
    if (!QFileInfo::exists(fileName)) file.setEncoding(TextEncoding::Utf8);
    QSet<QString> known[2];
    const auto add = [&](int section, const QString& key, const QString& english) {
        const QString sectionName = section == 0 ? Translations : Messages;
        // The key is escaped and trimmed before the test, so the test sees the very key that is
        // stored.
        const QString escapedKey = LanguageCatalogue::escaped(key).trimmed();
        if (!Writable(escapedKey)) return;
        // Keys already in the file are also recorded as known, so they are not listed as obsolete;
        // their values stay as they are and are not counted as added.
        known[section].insert(escapedKey.toCaseFolded());
        if (file.valueExists(sectionName, escapedKey)) return;
        file.writeString(sectionName, escapedKey, LanguageCatalogue::escaped(english).trimmed());
        ++outcome.added;
    };
    for (const auto& [key, english] : texts.translations) add(0, key, english);
    for (const QString& message : texts.messages) add(1, message, message);
    for (int section = 0; section < 2; ++section) {
        const QString sectionName = section == 0 ? Translations : Messages;
        for (const QString& key : file.keys(sectionName))
            if (!known[section].contains(key.toCaseFolded())) outcome.obsolete << u'[' + sectionName + QStringLiteral("] ") + key;
    }
    // Nothing is written until every key has been handled, and this is done once.
    file.updateFile();
    return outcome;
}

int RunLanguageTemplate(const QString& fileName) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        ProgramLanguage::Uninstall();
        WindowGallery gallery;
        const TemplateOutcome outcome = WriteLanguageTemplate(fileName, CollectLanguageTexts(gallery));
        out << "Added " << outcome.added << " keys to " << fileName << ".\n";
        if (!outcome.obsolete.isEmpty()) {
            out << "Keys the program no longer has (kept in the file):\n";
            for (const QString& key : outcome.obsolete) out << "  " << key << '\n';
        }
        return 0;
    } catch (const AppError& error) {
        // Any AppError, including one from writing the file, gives its message on the standard
        // error and exit code 1.
        err << error.message() << '\n';
        return 1;
    }
}
