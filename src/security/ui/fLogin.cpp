/*
 * Runs the log-in dialog over the employee table. Each time it is shown it refills the name list,
 * preselects the last log-in and centres itself. OK passes the typed name and password to
 * CheckLogin and acts on its outcome. On success the config records the log-in and saves it, then
 * shows any notices the settings have gathered, and only then closes.
 */
#include "security/ui/fLogin.h"

#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/DataFns.h"
#include "data/fDM.h"
#include "security/LoginCheck.h"
#include "security/SecurityState.h"
#include "settings/Config.h"
#include "util/Errors.h"
#include "util/Help.h"
#include "util/Messages.h"

namespace {
// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}
}  // namespace

TfrmLogin::TfrmLogin(TConfig& config, TDM& dm, QWidget* owner) : QDialog(owner), m_config(config), m_dm(dm) {
    setObjectName("frmLogin");
    SetHelpTopic(this, HelpTopic::Security);
    setWindowTitle(tr("Login Dialog"));
    // Customizing the hints with only the title hint leaves a title bar without the close and
    // other buttons, so OK and Cancel are the only ways to close the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblUserID = named(new QLabel(tr("Enter userID:"), this), "lblUserID");
    LoginId = named(new QComboBox(this), "LoginId");
    LoginId->setEditable(true);
    // NoInsert keeps typed names out of the list; the text is passed to CheckLogin exactly as
    // typed.
    LoginId->setInsertPolicy(QComboBox::NoInsert);
    LoginId->completer()->setCompletionMode(QCompleter::InlineCompletion);
    LoginId->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    LoginId->setMinimumWidth(220);
    lblUserID->setBuddy(LoginId);
    lblPassword = named(new QLabel(tr("Enter password:"), this), "lblPassword");
    edtPassword = named(new QLineEdit(this), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);
    OKBtn = named(new QPushButton(tr("&OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(tr("Cancel"), this), "CancelBtn");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUserID);
    layout->addWidget(LoginId);
    layout->addWidget(lblPassword);
    layout->addWidget(edtPassword);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, &TfrmLogin::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// FormShow runs before the base show so the font and list are in place when the dialog appears.
// Centring comes after, once the fixed-size layout has given the dialog its size.
void TfrmLogin::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
    centreOnScreen();
}

void TfrmLogin::FormShow() {
    if (!m_config.Font.family().isEmpty()) setFont(m_config.Font);
    raise();
    activateWindow();
    // Both fields are cleared on every show, so a password from an earlier attempt never stays in
    // the box.
    edtPassword->clear();
    LoginId->clear();
    // A failed list read only warns; the dialog still opens and a name can be typed.
    try {
        TNameList names;
        GetEmployeeList(m_dm, names, true);
        for (const NameListItem& name : std::as_const(names)) LoginId->addItem(name.Name, name.Id);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
    // findText gives -1 when LastLogin is empty or no longer listed; the edit text is then cleared
    // and focus goes to the name instead of the password.
    LoginId->setCurrentIndex(LoginId->findText(m_config.LastLogin, Qt::MatchExactly));
    if (LoginId->currentIndex() < 0) LoginId->setEditText(QString());
    (LoginId->currentIndex() < 0 ? static_cast<QWidget*>(LoginId) : edtPassword)->setFocus();
}

void TfrmLogin::centreOnScreen() {
    // Uses the owner's screen, else the primary one; with no screen at all the dialog keeps its
    // position.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmLogin::OKBtnClick() {
    LoginAttempt attempt;
    try {
        // A database error leaves both fields as they are, so the user can retry.
        attempt = CheckLogin(m_dm, LoginId->currentText(), edtPassword->text());
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        return;
    }
    switch (attempt.outcome) {
        case LoginAttempt::Accepted:
            // The employee name stored in LastLogin is the one CheckLogin returns, not the typed
            // text, so the next FormShow finds it with an exact match. The save runs before the
            // notices are shown, so a failed save appears among them.
            LogIn(m_config, attempt.employeeId, attempt.employeeName, attempt.level);
            m_config.LastLogin = attempt.employeeName;
            m_config.SaveUserOptions();
            showSettingsNotices();
            accept();
            break;
        case LoginAttempt::WrongPassword:
            ShowMessageBox(tr(LoginMessages::PasswordIncorrect), mb::MB_ICONWARNING);
            edtPassword->clear();
            edtPassword->setFocus();
            break;
        case LoginAttempt::UnknownName:
            ShowMessageBox(tr(LoginMessages::InvalidLoginID), mb::MB_ICONWARNING);
            LoginId->setFocus();
            break;
    }
}

// TakeNotices empties the list, so each notice is shown only once.
void TfrmLogin::showSettingsNotices() {
    for (const SettingsNotice& notice : m_config.TakeNotices())
        prompts().messageBox(this, notice.text, notice.caption, notice.warning ? mb::MB_ICONWARNING : mb::MB_OK);
}
