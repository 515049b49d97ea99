/*
 * Connects the log-in, password and message commands, and keeps the form's idea of the current
 * rights up to date. SessionCommands does the log-in and password work and calls back through
 * hooks to refresh the form. CheckRightsNow reads the security setting and the user's rights
 * again, updates the controls and the title, and reports changes in the board page's notice bar.
 * CommandAllowedNow puts that check in front of each protected command. followSharedSettings,
 * driven by a one-second timer, reloads the options whenever the shared settings file's stamp
 * changes.
 */
#include <QAction>
#include <QTimer>

#include "app/fMain.h"
#include "board/ui/BoardPage.h"
#include "board/ui/BoardView.h"
#include "board/ui/ConnectionBar.h"
#include "data/fDM.h"
#include "messages/ui/fMessage.h"
#include "messages/ui/fMessages.h"
#include "data/Store.h"
#include "security/CommandRules.h"
#include "security/SecurityState.h"
#include "security/ui/SessionCommands.h"
#include "settings/Config.h"
#include "util/Errors.h"
#include "util/Help.h"
#include "util/Messages.h"

// The log-in, password and message commands: their handlers, and the state they leave behind.
void TForm1::buildSecurityCommands() {
    SessionCommands::Hooks hooks;
    hooks.RefreshControls = [this] { RefreshControls(); };
    hooks.UpdateSecurityControls = [this] { UpdateSecurityControls(); };
    hooks.ShowMessages = [this] { Messages1Click(); };
    hooks.ShowHelp = [](int topic) { ShowHelpTopic(topic); };
    tmrWatchSettings = new QTimer(this);
    tmrWatchSettings->setObjectName("tmrWatchSettings");
    tmrWatchSettings->setInterval(1000);
    connect(tmrWatchSettings, &QTimer::timeout, this, &TForm1::followSharedSettings);
    // The board page asks for a rights check through this callback.
    pnlBoard->setRightsCheck([this] { CheckRightsNow(); });
    m_session = new SessionCommands(
        *m_config, [this] { return dataModule(); }, this, action("btnLogin"), hooks);

    // Each entry pairs an action name with its handler; the loop connects each one and marks it
    // available.
    const struct {
        const char* name;
        void (TForm1::*handler)();
    } commands[] = {{"btnLogin", &TForm1::Login1Click},
                    {"btnChangePassword", &TForm1::btnChangePasswordClick},
                    {"btnMessages", &TForm1::Messages1Click},
                    {"btnSendMessage", &TForm1::SendMessage1Click}};
    for (const auto& command : commands) {
        connect(action(command.name), &QAction::triggered, this, command.handler);
        setCommandAvailable(command.name);
    }
}

void TForm1::Login1Click() {
    m_session->Login1Click();
    // What the bar said about the previous user's rights is over.
    if (IsLoggedIn(*m_config)) pnlBoard->hideConnectionError();
}

void TForm1::btnChangePasswordClick() {
    if (!CommandAllowedNow(QStringLiteral("btnChangePassword"))) return;
    m_session->btnChangePasswordClick();
}

void TForm1::Messages1Click() {
    // Both message commands need a data module and permission; without either, no window opens.
    if (!dataModule() || !CommandAllowedNow(QStringLiteral("btnMessages"))) return;
    TfrmMessages list(*m_config, *dataModule(), this);
    SetHelpTopic(&list, TfrmMessages::HelpTopic);
    list.exec();
}

void TForm1::SendMessage1Click() {
    if (!dataModule() || !CommandAllowedNow(QStringLiteral("btnSendMessage"))) return;
    TfrmMessage message(*m_config, *dataModule(), this);
    SetHelpTopic(&message, TfrmMessage::HelpTopic);
    message.Send = true;
    message.exec();
}

void TForm1::ApplySecuritySetting() {
    // The stamp is stored so the watch timer does not reload settings that were just applied here.
    rememberSharedSettings();
    // This records the setting so CheckRightsNow reports security as turned on only when it
    // changes from off to on.
    m_securityFollowed = m_config->Security;
    FollowSecuritySetting(*m_config);
    UpdateSecurityControls();
    // The board's rows follow the rights at once.
    grdBoard->viewport()->update();
}

bool TForm1::CheckRightsNow() {
    // A nested call, made while a check is already running, returns true without checking again.
    if (m_checkingRights) return true;
    m_checkingRights = true;
    QStringList changes;
    m_config->ReloadSecuritySetting();
    // The notice appears only when security changes from off to on and nobody is logged in. For
    // example, off before, on now and no user gives the notice; on before and on now gives
    // nothing.
    if (!m_securityFollowed && m_config->Security && !IsLoggedIn(*m_config)) changes << SecurityTurnedOnText();
    m_securityFollowed = m_config->Security;
    bool read = true;
    if (TDM* dm = dataModule(); dm && dm->IsOpen()) {
        try {
            // A database error here leaves read false, and CommandAllowedNow then refuses the
            // command as busy.
            const RightsReread found = ReadRightsAgain(*m_config, *dm);
            if (found.outcome != RightsReread::Unchanged) changes << RightsChangeText(found);
            // When the user's record has been deleted, the log-in command is shown again.
            if (found.outcome == RightsReread::Deleted) SessionCommands::ShowLoginCommand(action("btnLogin"), true);
        } catch (const AppError&) {
            read = false;
        }
    }
    FollowSecuritySetting(*m_config);
    UpdateSecurityControls();
    setWindowTitle(MainWindowTitle(*m_config));
    grdBoard->viewport()->update();
    // All changes go into a single notice, one per line.
    if (!changes.isEmpty()) pnlBoard->pnlConnectionError->showNotice(changes.join(QLatin1Char('\n')));
    m_checkingRights = false;
    return read;
}

bool TForm1::CommandAllowedNow(const QString& name) {
    // If the rights cannot be read, the command is refused instead of being decided on stale
    // rights.
    if (!CheckRightsNow()) {
        showWarning(DatabaseBusyText());
        return false;
    }
    return SecurityAllows(name, SecurityStateOf(*m_config));
}

void TForm1::rememberSharedSettings() { m_sharedStamp = m_config->SharedFileStamp(); }

void TForm1::followSharedSettings() {
    const QString stamp = m_config->SharedFileStamp();
    // When the stamp is unchanged, the tick does nothing else.
    if (stamp == m_sharedStamp) return;
    m_sharedStamp = stamp;
    try {
        m_config->LoadOptions();
    } catch (const AppError& error) {
        // A failed load is shown as a notice, and the rights check and refresh below still run.
        pnlBoard->pnlConnectionError->showNotice(error.message());
    }
    CheckRightsNow();
    RefreshControls();
}

void TForm1::SecurityNoticeAtStart() {
    TDM* dm = dataModule();
    // The check runs only when security is on and a database is open.
    if (!m_config->Security || !dm || !dm->IsOpen()) return;
    try {
        // An error during the check gives a warning and no notice.
        if (AdministratorExists(*dm)) return;
    } catch (const AppError& error) {
        return showWarning(error.message());
    }
    pnlBoard->pnlConnectionError->showNotice(NoAdministratorAtStartText(m_config->DatabasePath));
}
