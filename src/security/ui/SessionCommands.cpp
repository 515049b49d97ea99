/*
 * Carries out the log-in/log-out and change-password commands of the main window. The caption of
 * btnLogin holds the state: Login1Click compares it with LoginCaption to choose logIn or logOut.
 * Each path resets the caption through ShowLoginCommand, updates TConfig and the window title,
 * then calls the window's hooks.
 */
#include "security/ui/SessionCommands.h"

#include <QAction>
#include <QWidget>

#include "data/DataFns.h"
#include "data/fDM.h"
#include "security/SecurityState.h"
#include "security/ui/fChangePassword.h"
#include "security/ui/fLogin.h"
#include "settings/Config.h"
#include "util/Errors.h"
#include "util/Messages.h"
#include "widgets/Icons.h"

namespace {
const QString LoginCaption = QStringLiteral("&Login");

// Hooks are optional: an unset one is skipped.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}
}  // namespace

SessionCommands::SessionCommands(TConfig& config, std::function<TDM*()> dataModule, QWidget* window, QAction* btnLogin,
                                 Hooks hooks)
    : QObject(window),
      m_config(config),
      m_dataModule(std::move(dataModule)),
      m_window(window),
      m_btnLogin(btnLogin),
      m_hooks(std::move(hooks)) {}

void SessionCommands::ShowLoginCommand(QAction* btnLogin, bool logIn) {
    btnLogin->setText(logIn ? LoginCaption : QStringLiteral("&Logout"));
    btnLogin->setToolTip(logIn ? QStringLiteral("Login") : QStringLiteral("Logout"));
    // The status bar shows the same text as the hint.
    btnLogin->setStatusTip(btnLogin->toolTip());
    btnLogin->setIcon(presenzoIcon(logIn ? QStringLiteral("login") : QStringLiteral("logout")));
}

void SessionCommands::Login1Click() {
    if (m_btnLogin->text() != LoginCaption)
        logOut();
    else
        logIn();
}

// Nobody stays logged in with the previous user's rights: the level, the administrator flag, the
// name and the title all go back to "nobody".
void SessionCommands::logOut() {
    ShowLoginCommand(m_btnLogin, true);
    // The hooks run last, once the caption and the state are both back to nobody, so
    // UpdateSecurityControls greys the commands by the new state.
    LogOut(m_config);
    m_window->setWindowTitle(MainWindowTitle(m_config));
    call(m_hooks.UpdateSecurityControls);
    call(m_hooks.RefreshControls);
}

void SessionCommands::logIn() {
    // With security off there is nobody to log in (the command is disabled then).
    if (!m_config.Security) return;
    TDM* dm = m_dataModule ? m_dataModule() : nullptr;
    bool administratorExists = false;
    try {
        // A missing data module is raised as a DatabaseError, so it ends in the same warning and
        // early return as a failed query.
        if (!dm) throw DatabaseError(QStringLiteral("The database is not open."));
        administratorExists = AdministratorExists(*dm);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        return;
    }
    bool accepted = false;
    if (administratorExists) {
        TfrmLogin dialog(m_config, *dm, m_window);
        accepted = dialog.exec() == QDialog::Accepted;
        m_window->setWindowTitle(MainWindowTitle(m_config));
    } else {
        ShowMessageBox(QString::fromLatin1(NoAdministratorMessage), mb::MB_ICONWARNING);
    }
    // Runs whether or not the dialog was accepted, so AdminLoggedIn matches whatever log-in state
    // the dialog left.
    FollowSecuritySetting(m_config);
    if (accepted) {
        ShowLoginCommand(m_btnLogin, false);
        call(m_hooks.RefreshControls);
        call(m_hooks.UpdateSecurityControls);
        bool unread = false;
        try {
            unread = HasUnreadMessages(*dm, m_config.LoginID);
        } catch (const AppError& error) {
            // A failed check for unread messages only warns; the log-in stands.
            ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        }
        if (unread) call(m_hooks.ShowMessages);
        return;
    }
    if (!IsLoggedIn(m_config)) m_window->close();
}

void SessionCommands::btnChangePasswordClick() {
    TDM* dm = m_dataModule ? m_dataModule() : nullptr;
    // Without an open data module the command does nothing and shows nothing.
    if (!dm) return;
    TfrmChangePassword dialog(m_config, *dm, m_window);
    // The connection lasts only as long as the dialog on the stack.
    if (m_hooks.ShowHelp) connect(&dialog, &TfrmChangePassword::helpRequested, this, m_hooks.ShowHelp);
    dialog.exec();
}
