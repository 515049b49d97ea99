/*
 * Asks for the old password and for the new one twice, then changes the logged-in employee's
 * password on OK. The constructor only builds the widgets. showEvent applies the configured font
 * and the translation, then centres the dialog on its owner. OKBtnClick checks the two new entries
 * with NewPasswordProblem before ChangePassword checks the old password in the database. Help
 * requests go out through helpRequested.
 */
#include "security/ui/fChangePassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataFns.h"
#include "data/fDM.h"
#include "security/LoginCheck.h"
#include "security/SecurityState.h"
#include "settings/Config.h"
#include "settings/Localizer.h"
#include "util/Errors.h"
#include "util/Help.h"
#include "util/Messages.h"
#include "util/Prompts.h"

TfrmChangePassword::TfrmChangePassword(TConfig& config, TDM& dm, QWidget* owner)
    : QDialog(owner), m_config(config), m_dm(dm) {
    setObjectName("frmChangePassword");
    SetHelpTopic(this, HelpTopic);
    setWindowTitle(tr("Change Password"));
    // CustomizeWindowHint with only WindowTitleHint gives a bare title bar without a close button,
    // so the dialog ends through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblOldPassword = new QLabel(tr("Enter old password:"), this);
    lblOldPassword->setObjectName("lblOldPassword");
    edtOldPassword = passwordBox("edtOldPassword");
    lblNewPassword = new QLabel(tr("Enter new password:"), this);
    lblNewPassword->setObjectName("lblNewPassword");
    edtNewPassword = passwordBox("edtNewPassword");
    lblNewPassword2 = new QLabel(tr("Re-enter new password:"), this);
    lblNewPassword2->setObjectName("lblNewPassword2");
    edtNewPassword2 = passwordBox("edtNewPassword2");
    lblOldPassword->setBuddy(edtOldPassword);
    lblNewPassword->setBuddy(edtNewPassword);
    lblNewPassword2->setBuddy(edtNewPassword2);

    OKBtn = new QPushButton(tr("&OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton(tr("&Help"), this);
    HelpBtn->setObjectName("HelpBtn");
    // Not auto-default, so Enter keeps pressing OK even while Help has the focus.
    HelpBtn->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblOldPassword, edtOldPassword, lblNewPassword, edtNewPassword,
                                                      lblNewPassword2, edtNewPassword2})
        fields->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Fixed size: the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, &TfrmChangePassword::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { emit helpRequested(HelpTopic); });
}

// Passwords are stored as hashes, so their length is not limited here.
QLineEdit* TfrmChangePassword::passwordBox(const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setMinimumWidth(220);
    return box;
}

void TfrmChangePassword::showEvent(QShowEvent* event) {
    // The font and translation are applied before the base show, so the dialog appears with them;
    // centring comes after, once the size is known.
    FormShow();
    QDialog::showEvent(event);
    centreOnOwner();
}

void TfrmChangePassword::FormShow() {
    // An unset font family keeps the inherited font.
    if (!m_config.Font.family().isEmpty()) setFont(m_config.Font);
    try {
        TranslateWindow(m_config, this);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
    raise();
    activateWindow();
}

void TfrmChangePassword::centreOnOwner() {
    // Without an owner the dialog stays where the window system puts it.
    if (QWidget* owner = parentWidget()) move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TfrmChangePassword::OKBtnClick() {
    // Mismatch is checked before blankness, e.g. " " against "  " is reported as not matching.
    if (const char* problem = NewPasswordProblem(edtNewPassword->text(), edtNewPassword2->text())) {
        // tr translates the English constant returned by NewPasswordProblem.
        ShowMessageBox(tr(problem), mb::MB_ICONWARNING);
        edtNewPassword->setFocus();
        return;
    }
    bool changed = false;
    try {
        // Only a logged-in employee changes a password, and only their own.
        changed = IsLoggedIn(m_config) &&
                  ChangePassword(m_dm, m_config.LoginID, edtOldPassword->text(), edtNewPassword->text());
    } catch (const AppError& error) {
        // A database error leaves the dialog open with the fields as typed.
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        return;
    }
    if (changed) {
        // The caption stays the one users know; the icon says it is good news.
        prompts().messageBox(this, tr(LoginMessages::PasswordChanged), QStringLiteral("Warning"),
                             mb::MB_ICONINFORMATION);
        accept();
    } else {
        // Reached when nobody is logged in or ChangePassword refuses; the dialog stays open for
        // another try.
        ShowMessageBox(tr(LoginMessages::InvalidPassword), mb::MB_ICONWARNING);
        edtNewPassword->setFocus();
    }
}
