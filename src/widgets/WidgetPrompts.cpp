/*
 * Puts the program's prompt service on Qt's standard dialogs. Every prompt runs modally and
 * returns once the user answers. A missing owner falls back to the active window. The message box
 * translates its caption and text, normalises line breaks and widens itself so the title is not
 * cut. It turns the flag bits into an icon and a button set, and turns the clicked button back
 * into an ID* result. installWidgetPrompts registers a factory, so each request for the default
 * service gets a new WidgetPrompts.
 */
#include "widgets/WidgetPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "util/FormattedText.h"
#include "util/Translation.h"

namespace {
QMessageBox::Icon iconFor(int flags) {
    // Only the icon bits count, so button bits mixed into the flags do not change the icon. For
    // example, MB_ICONWARNING | MB_YESNO gives Warning, and a value matching no case gives no
    // icon.
    switch (flags & mb::IconMask) {
        case mb::MB_ICONSTOP: return QMessageBox::Critical;
        case mb::MB_ICONQUESTION: return QMessageBox::Question;
        case mb::MB_ICONWARNING: return QMessageBox::Warning;
        case mb::MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Texts may break lines with carriage returns alone (the database error text does); a label only
// breaks at line feeds.
QString displayText(QString text) {
    // CRLF must be collapsed before lone CRs are turned into LFs; the other way round, "a\r\nb"
    // would become "a\n\nb" and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

// Boxes without an owner belong to the application: they sit over whichever of its windows is active.
QWidget* ownerOrActive(QWidget* owner) { return owner ? owner : QApplication::activeWindow(); }

// Window managers cut a title that is wider than its window ("Infor… enzo"): the box is made wide
// enough for the whole title as the title bar shows it, with room for the bar's buttons.
void makeRoomForTheTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // Without a grid layout there is nowhere to put the spacer, so the box keeps Qt's own width.
    if (!grid) return;
    QString title = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    // The program name is appended so the measured text matches what the title bar shows; when
    // there is no display name, the bare title is measured.
    if (!program.isEmpty()) title += QStringLiteral(" — ") + program;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    constexpr int TitleBarButtons = 160;
    const int width = QFontMetrics(font).horizontalAdvance(title) + TitleBarButtons;
    // The spacer takes a new row across all columns. Its Minimum horizontal policy lets the box
    // grow but never shrink below the title's width plus the room for the buttons.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// Each call makes a new instance, so the installed default is built fresh whenever it is
// requested.
std::unique_ptr<Prompts> makeWidgetPrompts() { return std::make_unique<WidgetPrompts>(); }
}  // namespace

void installWidgetPrompts() { installDefaultPrompts(makeWidgetPrompts); }

int WidgetPrompts::messageBox(QWidget* owner, const QString& text, const QString& caption, int flags) {
    QMessageBox box(iconFor(flags), TranslateText(caption), displayText(TranslateText(text)), QMessageBox::NoButton,
                    ownerOrActive(owner));
    // Application-modal blocks every window of the program, not just the owner, until the box is
    // answered.
    box.setWindowModality(Qt::ApplicationModal);
    makeRoomForTheTitle(box);
    // Without MB_FORMATTED, markup in the text is shown literally instead of being rendered.
    box.setTextFormat(flags & mb::MB_FORMATTED ? Qt::RichText : Qt::PlainText);
    switch (flags & mb::ButtonMask) {
        case mb::MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case mb::MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case mb::MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        // Any button bits not listed here give a single OK button.
        default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok: return mb::IDOK;
        case QMessageBox::Yes: return mb::IDYES;
        case QMessageBox::No: return mb::IDNO;
        // Cancel, and any other result not matched above, are reported as IDCANCEL.
        default: return mb::IDCANCEL;
    }
}

QString WidgetPrompts::openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                    const QString& filter) {
    // These file and folder pickers only pass through to Qt. Qt returns an empty string or list
    // when the user cancels.
    return QFileDialog::getOpenFileName(ownerOrActive(owner), caption, folder, filter);
}

QStringList WidgetPrompts::openFileNames(QWidget* owner, const QString& caption, const QString& folder,
                                         const QString& filter) {
    return QFileDialog::getOpenFileNames(ownerOrActive(owner), caption, folder, filter);
}

QString WidgetPrompts::saveFileName(QWidget* owner, const QString& caption, const QString& fileName,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(ownerOrActive(owner), caption, fileName, filter);
}

QString WidgetPrompts::existingFolder(QWidget* owner, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(ownerOrActive(owner), caption, folder);
}

bool WidgetPrompts::chooseFont(QWidget* owner, QFont& font, const QString& caption) {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, font, ownerOrActive(owner), caption);
    // The caller's font changes only when the dialog is accepted, so it keeps its value on cancel.
    if (ok) font = chosen;
    return ok;
}

namespace {
void showColour(QPushButton* button, const QColor& color) {
    // A 16×16 swatch filled with the colour becomes the button's icon, so the button shows the
    // current choice.
    QPixmap swatch(16, 16);
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
}
}  // namespace

bool WidgetPrompts::chooseFontWithApply(QWidget* owner, QFont& font, QColor& color, const QString& caption,
                                        const std::function<void(const QFont&)>& apply) {
    QFontDialog dialog(font, ownerOrActive(owner));
    dialog.setWindowTitle(caption);
    // Qt's own widget dialog is required: findChild can only reach the button box of a non-native
    // dialog. Without a button box, the dialog works but has no Apply or Colour button.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    QColor chosenColour = color;
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* applyButton = buttons->addButton(QDialogButtonBox::Apply);
        applyButton->setObjectName(QStringLiteral("btnApply"));
        QObject::connect(applyButton, &QPushButton::clicked, &dialog,
                         [&dialog, &apply] { apply(dialog.currentFont()); });
        QPushButton* colourButton = buttons->addButton(QObject::tr("Co&lour..."), QDialogButtonBox::ActionRole);
        colourButton->setObjectName(QStringLiteral("btnColour"));
        showColour(colourButton, chosenColour);
        QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&dialog, &chosenColour, colourButton] {
            const QColor picked = QColorDialog::getColor(chosenColour, &dialog);
            // A cancelled colour picker returns an invalid colour; the previous choice and swatch
            // then stay.
            if (!picked.isValid()) return;
            chosenColour = picked;
            showColour(colourButton, chosenColour);
        });
    }
    // On cancel, neither font nor colour is written back, although Apply may already have passed
    // fonts to the callback.
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.selectedFont();
    color = chosenColour;
    return true;
}

bool WidgetPrompts::inputText(QWidget* owner, const QString& caption, const QString& label, QString& value) {
    bool ok = false;
    QString text = QInputDialog::getText(ownerOrActive(owner), caption, label, QLineEdit::Normal, value, &ok);
    if (ok) value = text;
    return ok;
}

int WidgetPrompts::choose(QWidget* owner, const QString& text, const QString& caption, const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, caption, displayText(text), QMessageBox::NoButton, ownerOrActive(owner));
    box.setWindowModality(Qt::ApplicationModal);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < choices.size(); ++i) {
        // Every choice is an AcceptRole button and its index is its position in the list; the
        // object names let tests find each button.
        QPushButton* button = box.addButton(choices[i], QMessageBox::AcceptRole);
        button->setObjectName(QStringLiteral("btnChoice%1").arg(i));
        buttons << button;
    }
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Escape and closing the box count as Cancel.
    box.setEscapeButton(cancel);
    box.exec();
    // Cancel is not in the list, so it gives -1. With choices {"A", "B"}, clicking B gives 1.
    return int(buttons.indexOf(box.clickedButton()));
}
