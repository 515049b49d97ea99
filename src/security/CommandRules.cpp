#include "security/CommandRules.h"

namespace {
const QSet<QString> AdministratorCommands = {"btnOptions", "btnDataManager", "btnNewReport", "btnEditReport"};
const QSet<QString> LoggedInCommands = {"btnChangePassword", "btnMessages", "btnSendMessage"};
}  // namespace

SecurityState SecurityStateOf(const TConfig& config) {
    return {config.Security, config.AdminLoggedIn, config.SecurityLevel, !config.LoginID.isEmpty(), config.LoginName};
}

bool SecurityAllows(const QString& command, const SecurityState& state) {
    if (AdministratorCommands.contains(command)) return !state.Security || state.AdminLoggedIn;
    if (command == QLatin1String("btnLogin")) return state.Security;
    if (LoggedInCommands.contains(command)) return state.Security && state.LoggedIn;
    return true;
}

QHash<QString, bool> EnabledCommands(const SecurityState& state, const QStringList& commands,
                                     const QSet<QString>& available) {
    QHash<QString, bool> enabled;
    for (const QString& command : commands)
        enabled.insert(command, available.contains(command) && SecurityAllows(command, state));
    return enabled;
}

bool MayChangeRow(const SecurityState& state, const QString& rowName) {
    if (!state.Security || state.SecurityLevel == slAdmin) return true;
    return !state.LoginName.isEmpty() && rowName == state.LoginName;
}
