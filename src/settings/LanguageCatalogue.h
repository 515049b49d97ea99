#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>
#include <memory>

// A language file read whole: the window texts of [Translations] (window.control.Caption, .Hint,
// .Items, .Columns, .Placeholder) and the message texts of [Messages], keyed by the English text.
// Keys are compared without regard to case; an empty value counts as missing. In keys and values
// "\n" stands for a line break, so that messages of several lines fit on one line of the file.
class LanguageCatalogue {
public:
    LanguageCatalogue() = default;
    // Throws FileError when the file exists but cannot be read.
    explicit LanguageCatalogue(const QString& fileName);

    QString translation(const QString& key) const;
    QString message(const QString& englishText) const;
    bool isEmpty() const { return m_translations.isEmpty() && m_messages.isEmpty(); }

    static QString escaped(const QString& text);
    static QString unescaped(const QString& text);

private:
    QHash<QString, QString> m_translations;
    QHash<QString, QString> m_messages;
};

// Makes the [Messages] of a catalogue what tr() and TranslateText() return.
class CatalogueTranslator : public QTranslator {
public:
    explicit CatalogueTranslator(std::shared_ptr<const LanguageCatalogue> catalogue, QObject* parent = nullptr)
        : QTranslator(parent), m_catalogue(std::move(catalogue)) {}
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return !m_catalogue || m_catalogue->isEmpty(); }

private:
    std::shared_ptr<const LanguageCatalogue> m_catalogue;
};

// The language file a workstation uses for a language: the data folder's own, else the machine's,
// else the one the program ships with. Empty for "English" or when none exists.
class TConfig;
QString ProgramLanguageFile(const TConfig& config);

// The languages a workstation can choose: "English" and every language file in the data folder's,
// the machine's and the program's own "Languages/" folders, by name.
QStringList AvailableLanguages(const TConfig& config);

// Qt's own language code for a language named in English ("German" gives "de"); empty when Qt
// knows no such language.
QString LanguageCode(const QString& languageName);
