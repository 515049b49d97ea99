#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class IniFile;
class QObject;
class TConfig;

// The form translator. It replaces a window's texts (captions, hints, item lists, menu captions)
// with those of a language file in the settings-file format:
//
//     [Translations]
//     frmMessage.Caption=Nachricht                      the window's own caption
//     frmMessage.btnSend.Caption=&Senden                a control's caption (or an edit's content)
//     frmMessage.btnSend.Hint=Nachricht senden          a control's hint
//     frmConfig.cboLanguage.Items="English";"Deutsch"   a combo box's or list box's items
//     [Messages]
//     Password incorrect.=Falsches Kennwort.            a message text
//
// An empty or missing value keeps the built-in text. Windows and controls are addressed by their
// objectName. A control whose dynamic property "tag" is -1 keeps its texts, and so does
// everything inside it.
class TLocalizer {
public:
    TLocalizer();
    ~TLocalizer();
    TLocalizer(const TLocalizer&) = delete;
    TLocalizer& operator=(const TLocalizer&) = delete;

    // Full name of the language file to use.
    QString LanguageFile;

    // Translates one window (its widgets, then every action it owns) when LanguageFile names an
    // existing file; nothing happens otherwise. Throws FileError when the file exists but cannot
    // be read; the window then keeps its built-in texts.
    void TranslateForm(QObject* Form);

    // The translation of a message text, or Text itself when the language file does not exist
    // or has no non-empty value for it. Throws FileError like TranslateForm.
    QString TranslateText(const QString& Text);

    // The items of a delimited list (separator ";", quote '"'): blanks and control characters
    // before an item are skipped; an item is a quoted text (a doubled quote inside stands for
    // one) or a run of characters up to the next ";", blank or control character; a ";" at the
    // very end adds one empty item. So Alpha;Beta Gamma gives three items.
    static QStringList SplitDelimitedList(const QString& Value);

    // A list box's items value: unless it already holds quote-semicolon-quote, every piece
    // between ";" is quoted, so that blanks stay inside the items. Alpha;Beta Gamma gives
    // "Alpha";"Beta Gamma".
    static QString QuoteListBoxItems(const QString& Value);

private:
    void TranslateControl(QObject* Control, const QString& FormName, bool IsForm);
    void TranslateItems(QObject* Control, const QString& Value);
    void TranslateComponents(QObject* Component, const QString& FormName);
    QString Translation(const QString& Key) const;
    bool OpenLanguageFile();

    std::unique_ptr<IniFile> ini;
};

// How windows use the translator: when the settings' Language is not exactly "English", the
// language file becomes the data folder's "Languages/" + Language + ".lng" (only the name part of
// Language counts: a shared setting must not choose a file elsewhere) and the window is
// translated. Throws FileError as TranslateForm does.
void TranslateWindow(TConfig& Config, QObject* Form);

// The language file a Language setting names under a folder, or an empty text for "English".
QString LanguageFileFor(const QString& Folder, const QString& Language);
