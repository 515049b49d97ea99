/*
 * Loads a language file's [Translations] and [Messages] sections into two hash maps keyed by
 * case-folded, unescaped text, and answers lookups from them. CatalogueTranslator puts the message
 * map behind Qt's translator interface. The free functions find the language file a configuration
 * uses, list the languages on offer, and map an English language name to Qt's code. The IniFile
 * exists only during construction, so no file stays open.
 */
#include "settings/LanguageCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/Localizer.h"
#include "util/Errors.h"

namespace {
QHash<QString, QString> ReadSection(const IniFile& ini, const QString& section) {
    QHash<QString, QString> entries;
    for (const QString& key : ini.keys(section)) {
        // For a key written twice, readString returns the first value each time. Empty values are
        // skipped, so a lookup returns an empty text as if missing.
        const QString value = LanguageCatalogue::unescaped(ini.readString(section, key, QString()));
        // Keys are unescaped, trimmed and folded. Two keys that become equal this way leave the
        // later value in the map.
        if (!value.isEmpty()) entries.insert(LanguageCatalogue::unescaped(key).trimmed().toCaseFolded(), value);
    }
    return entries;
}
}  // namespace

LanguageCatalogue::LanguageCatalogue(const QString& fileName) {
    const QFileInfo file(fileName);
    // A missing file leaves both maps empty without throwing.
    if (!file.exists()) return;
    if (!file.isFile() || !file.isReadable())
        throw FileError(QStringLiteral("Could not read the language file %1.").arg(fileName));
    const IniFile ini(fileName);
    m_translations = ReadSection(ini, QStringLiteral("Translations"));
    m_messages = ReadSection(ini, QStringLiteral("Messages"));
}

// Only folded, not trimmed, unlike message(). A miss gives an empty QString.
QString LanguageCatalogue::translation(const QString& key) const { return m_translations.value(key.toCaseFolded()); }

QString LanguageCatalogue::message(const QString& englishText) const {
    QString key = englishText.trimmed();
    // "Two\r\nlines " becomes "two\nlines" after folding, matching a file key written
    // "Two\nlines".
    return m_messages.value(key.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toCaseFolded());
}

QString LanguageCatalogue::escaped(const QString& text) {
    QString result = text;
    // CR LF is turned into LF first, so the pair becomes one "\n" rather than a stray CR. A lone
    // CR is kept.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QChar(u'\n'), QStringLiteral("\\n"));
    return result;
}

QString LanguageCatalogue::unescaped(const QString& text) {
    QString result = text;
    return result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QString CatalogueTranslator::translate(const char*, const char* sourceText, const char*, int) const {
    if (!m_catalogue || !sourceText) return QString();
    // Context, disambiguation and n are ignored. An empty result tells Qt there is no translation,
    // so the source text is shown.
    return m_catalogue->message(QString::fromUtf8(sourceText));
}

QString ProgramLanguageFile(const TConfig& config) {
    const QString own = LanguageFileFor(config.DataPath, config.Language);
    if (own.isEmpty()) return QString();
    if (QFileInfo::exists(own)) return own;
    // Falls back to whatever file the configuration's localizer currently names, for example the
    // one TranslateWindow set.
    const QString other = config.Localizer()->LanguageFile;
    return QFileInfo::exists(other) ? other : QString();
}

QStringList AvailableLanguages(const TConfig& config) {
    QStringList languages;
    // Folder and "Languages" are joined without a separator.
    for (const QString& folder : {config.DataPath, config.MachineDataPath, config.ShippedDataPath}) {
        if (folder.isEmpty()) continue;
        const QDir dir(folder + QStringLiteral("Languages"));
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable))
            if (!languages.contains(file.completeBaseName())) languages << file.completeBaseName();
    }
    languages.sort(Qt::CaseInsensitive);
    // Removing then prepending puts exactly one "English" first, even when an English.lng exists.
    languages.removeAll(QStringLiteral("English"));
    languages.prepend(QStringLiteral("English"));
    return languages;
}

QString LanguageCode(const QString& languageName) {
    // The first Qt language after C whose English name matches case-insensitively wins.
    // QLocale(German).name() is "de_DE", and the part before "_" is returned.
    for (int language = QLocale::C + 1; language <= QLocale::LastLanguage; ++language) {
        const auto value = static_cast<QLocale::Language>(language);
        if (QLocale::languageToString(value).compare(languageName, Qt::CaseInsensitive) == 0)
            return QLocale(value).name().section(u'_', 0, 0);
    }
    return QString();
}
