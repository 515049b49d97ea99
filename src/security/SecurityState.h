#pragma once

#include <QString>

#include "settings/Config.h"

class TDM;

// Changes of the log-in state kept in TConfig (Security, SecurityLevel, AdminLoggedIn, LoginID,
// LoginName). LoginID is only ever the id of an employee who logged in; empty means nobody.

// Whether somebody is logged in.
bool IsLoggedIn(const TConfig& Config);

// A successful log-in of the employee with that id, stored name and level.
void LogIn(TConfig& Config, qint64 EmployeeId, const QString& EmployeeName, SecurityLevels Level);

// Log-out takes every right of the previous user away: nobody is logged in, the level is slNone
// and AdminLoggedIn follows the Security setting as it does at start.
void LogOut(TConfig& Config);

// AdminLoggedIn as the state stands: true while security is off, else true only for a logged-in
// administrator. Called after every log-in and log-out and whenever Security is switched, so that
// switching security on locks the board and the administrative commands at once.
void FollowSecuritySetting(TConfig& Config);

// What reading the logged-in employee's row again found.
struct RightsReread {
    enum Outcome { Unchanged, LevelChanged, Deleted };
    Outcome outcome = Unchanged;
    SecurityLevels before = slNone;
    SecurityLevels after = slNone;
    QString name;  // the employee as logged in
};

// Reads the logged-in employee's row again: the level (and name) stored now replace the ones kept
// from the log-in, so a change made on another workstation takes effect at once; a deleted row logs
// the employee out. A stored level outside 0 to 3 counts as slNone. Nobody logged in: Unchanged.
// Throws DatabaseError when the store refuses.
RightsReread ReadRightsAgain(TConfig& Config, TDM& dm);

// What the board's bar says about a change found by ReadRightsAgain; empty for none.
QString RightsChangeText(const RightsReread& found);

// What the board's bar says when another workstation switched security on and nobody is logged in.
QString SecurityTurnedOnText();

// The main window's title: "Presenzo" when nobody is logged in, "Presenzo - Administrator" for
// an administrator, else "Presenzo - " and the employee's name.
QString MainWindowTitle(const TConfig& Config);

// Whether any employee has the administrator level; security cannot be used without one.
bool AdministratorExists(TDM& dm);

// The message shown when a log-in is asked for and there is no administrator.
inline const char* const NoAdministratorMessage =
    "Security cannot be enabled until at least one administrator is assigned.";

// What the board's bar says at start when security is on and no employee is an administrator: why
// nobody can log in, and the way out through the database tool on that database file.
QString NoAdministratorAtStartText(const QString& DatabasePath);
