#include <QAction>
#include <QTimer>

#include "app/fMain.h"
#include "board/ui/BoardPage.h"
#include "board/ui/BoardView.h"
#include "board/ui/ConnectionBar.h"
#include "data/fDM.h"
#include "messages/ui/fMessage.h"
#include "messages/ui/fMessages.h"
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
    m_session = new SessionCommands(
        *m_config, [this] { return dataModule(); }, this, action("btnLogin"), hooks);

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

void TForm1::Login1Click() { m_session->Login1Click(); }

void TForm1::btnChangePasswordClick() { m_session->btnChangePasswordClick(); }

void TForm1::Messages1Click() {
    if (!dataModule()) return;
    TfrmMessages list(*m_config, *dataModule(), this);
    SetHelpTopic(&list, TfrmMessages::HelpTopic);
    list.exec();
}

void TForm1::SendMessage1Click() {
    if (!dataModule()) return;
    TfrmMessage message(*m_config, *dataModule(), this);
    SetHelpTopic(&message, TfrmMessage::HelpTopic);
    message.Send = true;
    message.exec();
}

void TForm1::ApplySecuritySetting() {
    FollowSecuritySetting(*m_config);
    UpdateSecurityControls();
    // The board's rows follow the rights at once.
    grdBoard->viewport()->update();
}

void TForm1::SecurityNoticeAtStart() {
    TDM* dm = dataModule();
    if (!m_config->Security || !dm || !dm->IsOpen()) return;
    try {
        if (AdministratorExists(*dm)) return;
    } catch (const AppError& error) {
        return showWarning(error.message());
    }
    pnlBoard->pnlConnectionError->showNotice(NoAdministratorAtStartText(m_config->DatabasePath));
}
