#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class LanguageCatalogue;
class QTranslator;
class TConfig;

// The office's language for the whole program, once the settings are read: the language file's
// messages answer tr() and TranslateText(), Qt's own translations of the language speak in Qt's
// dialogs and buttons, and every window of the program is translated from the language file when
// it is first shown (and every control added to it later when that is shown). Nothing happens for
// "English" or a language without a file. Throws FileError when the file cannot be read.
class ProgramLanguage : public QObject {
    Q_OBJECT
public:
    explicit ProgramLanguage(const QString& languageFile, const QString& languageName, QObject* parent = nullptr);
    ~ProgramLanguage() override;

    // Makes the language of the settings the program's, replacing any chosen before.
    static void Install(const TConfig& config);
    static void Uninstall();
    static ProgramLanguage* Current();

    const LanguageCatalogue& catalogue() const { return *m_catalogue; }
    bool qtTranslationsLoaded() const { return m_qtLoaded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<LanguageCatalogue> m_catalogue;
    std::unique_ptr<QTranslator> m_messages;
    std::unique_ptr<QTranslator> m_qt;
    bool m_qtLoaded = false;
};
