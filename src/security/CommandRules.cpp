/*
 * Decides, from a snapshot of the log-in settings, which main-window commands may run, why a
 * refused one is greyed, and whose board row the user may change. SecurityStateOf takes the
 * snapshot and SecurityAllows holds the rules; GreyedReason and EnabledCommands both build on
 * those rules.
 */
#include "security/CommandRules.h"

#include <QCoreApplication>

namespace {
const QSet<QString> AdministratorCommands = {"btnOptions", "btnDataManager", "btnNewReport", "btnEditReport"};
const QSet<QString> LoggedInCommands = {"btnChangePassword", "btnMessages", "btnSendMessage"};
}  // namespace

SecurityState SecurityStateOf(const TConfig& config) {
    // LoggedIn is derived: any non-empty LoginID counts as somebody logged in.
    return {config.Security, config.AdminLoggedIn, config.SecurityLevel, !config.LoginID.isEmpty(), config.LoginName};
}

bool SecurityAllows(const QString& command, const SecurityState& state) {
    if (AdministratorCommands.contains(command)) return !state.Security || state.AdminLoggedIn;
    if (command == QLatin1String("btnLogin")) return state.Security;
    if (LoggedInCommands.contains(command)) return state.Security && state.LoggedIn;
    return true;
}

namespace {
// A file-local tr, so these texts are translated under the "CommandRules" context even though this
// file has no QObject.
QString tr(const char* text) { return QCoreApplication::translate("CommandRules", text); }

QString AdministratorReason(const QString& command) {
    if (command == QLatin1String("btnOptions")) return tr("Log in as an administrator to change options");
    if (command == QLatin1String("btnDataManager")) return tr("Log in as an administrator to manage the data");
    if (command == QLatin1String("btnNewReport")) return tr("Log in as an administrator to add reports");
    return tr("Log in as an administrator to edit reports");
}

QString LoggedInReason(const QString& command) {
    if (command == QLatin1String("btnChangePassword")) return tr("Log in to change your password");
    if (command == QLatin1String("btnMessages")) return tr("Log in to read your messages");
    return tr("Log in to send messages");
}
}  // namespace

QString GreyedReason(const QString& command, const SecurityState& state) {
    if (SecurityAllows(command, state)) return {};
    if (AdministratorCommands.contains(command)) return AdministratorReason(command);
    // Past the administrator check, a refused command is either btnLogin or one of the logged-in
    // commands. With security on, only a logged-in command can be refused, and only because nobody
    // is logged in.
    if (!state.Security) {
        if (command == QLatin1String("btnLogin")) return tr("Security is off: nobody needs to log in");
        return tr("Security is off: messages and passwords need it on (Options)");
    }
    return LoggedInReason(command);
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
    // This is a case-sensitive exact match, and an empty LoginName never matches, not even an
    // empty row name.
    return !state.LoginName.isEmpty() && rowName == state.LoginName;
}
