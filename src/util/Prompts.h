#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

// Message-box button codes and flags, as the rest of the program uses them.
namespace mb {
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
constexpr int MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4;
constexpr int MB_ICONSTOP = 16, MB_ICONQUESTION = 32, MB_ICONWARNING = 48, MB_ICONINFORMATION = 64;
constexpr int ButtonMask = 0x0F, IconMask = 0xF0;
}  // namespace mb

// Every message box and standard dialog of the program goes through this service, so that tests
// can answer them. No other code calls QMessageBox, QFileDialog, QFontDialog or QInputDialog.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box; flags are the mb:: button and icon flags; returns an mb::ID* code.
    virtual int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags) = 0;

    // File and folder choosers; an empty result means the user cancelled.
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* owner, const QString& caption, const QString& folder,
                                      const QString& filter) = 0;
    virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                                 const QString& filter) = 0;
    virtual QString existingFolder(QWidget* owner, const QString& caption, const QString& folder) = 0;

    // Font chooser; false when cancelled, font unchanged.
    virtual bool chooseFont(QWidget* owner, QFont& font, const QString& caption) = 0;

    // Font chooser that also offers effects with a colour and an Apply button: apply is called
    // with the font on show each time Apply is pressed. False when cancelled, font and colour
    // unchanged. Without its own version a service offers the plain chooser and keeps the colour.
    virtual bool chooseFontWithApply(QWidget* owner, QFont& font, QColor& color, const QString& caption,
                                     const std::function<void(const QFont&)>& apply) {
        Q_UNUSED(color);
        Q_UNUSED(apply);
        return chooseFont(owner, font, caption);
    }

    // One-line input; false when cancelled, value unchanged.
    virtual bool inputText(QWidget* owner, const QString& caption, const QString& label, QString& value) = 0;

    // A question answered by one of the named choices (and Cancel): the index of the choice taken,
    // -1 when cancelled.
    virtual int choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) = 0;
};

// The service in use. setPrompts(nullptr) restores the one installed by installDefaultPrompts
// (at first the windowless one).
Prompts& prompts();
void setPrompts(std::unique_ptr<Prompts> replacement);
// Makes the given factory the service that setPrompts(nullptr) returns to, and installs it.
void installDefaultPrompts(std::unique_ptr<Prompts> (*factory)());

// Used until the program installs its windowed service: writes each message to the error stream
// and answers as if the user cancelled.
class NoWindowPrompts : public Prompts {
public:
    int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags) override;
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool chooseFont(QWidget*, QFont&, const QString&) override { return false; }
    bool inputText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    int choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) override;
};
