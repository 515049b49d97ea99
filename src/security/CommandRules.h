#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "settings/Config.h"

// What the rules below read of the security state.
struct SecurityState {
    bool Security = false;      // security switched on
    bool AdminLoggedIn = true;  // the employee who logged in has the administrator level
    SecurityLevels SecurityLevel = slNone;
    bool LoggedIn = false;  // someone is logged in (LoginID is not empty)
    QString LoginName;      // the employee name of who logged in

    bool operator==(const SecurityState&) const = default;
};

// The state as the settings object holds it now.
SecurityState SecurityStateOf(const TConfig& config);

// Whether the security state lets the named command run. Commands the rules do not restrict
// (the board's views, refresh, output, help, reports, exit) are always allowed:
// - "btnOptions", "btnDataManager", "btnNewReport", "btnEditReport": security off or an
//   administrator logged in;
// - "btnLogin": security on;
// - "btnChangePassword", "btnMessages", "btnSendMessage": security on and someone logged in.
bool SecurityAllows(const QString& command, const SecurityState& state);

// Why the security state greys the named command, for its hint; empty when it may run.
QString GreyedReason(const QString& command, const SecurityState& state);

// Enabled flag of each command: allowed by the security state and its window is part of the
// program (`available`).
QHash<QString, bool> EnabledCommands(const SecurityState& state, const QStringList& commands,
                                     const QSet<QString>& available);

// Whether the user may change the board row of this employee or resource: every row with
// security off or for an administrator; otherwise only the row whose name is exactly the name
// of who logged in.
bool MayChangeRow(const SecurityState& state, const QString& rowName);
