/*
 * Keeps the log-in fields of TConfig consistent. LogIn and LogOut set LoginID, LoginName and
 * SecurityLevel together, then recompute AdminLoggedIn, which every change of these fields ends
 * with. ReadRightsAgain refreshes the level and name from the employees table and logs out a
 * deleted employee. The remaining functions turn the state into window titles and bar texts.
 */
#include "security/SecurityState.h"

#include <QDir>

#include "data/fDM.h"

bool IsLoggedIn(const TConfig& Config) { return !Config.LoginID.isEmpty(); }

void LogIn(TConfig& Config, qint64 EmployeeId, const QString& EmployeeName, SecurityLevels Level) {
    // Stored as decimal text, which ReadRightsAgain parses back.
    Config.LoginID = QString::number(EmployeeId);
    Config.LoginName = EmployeeName;
    Config.SecurityLevel = Level;
    FollowSecuritySetting(Config);
}

void LogOut(TConfig& Config) {
    Config.LoginID.clear();
    Config.LoginName.clear();
    Config.SecurityLevel = slNone;
    FollowSecuritySetting(Config);
}

void FollowSecuritySetting(TConfig& Config) {
    Config.AdminLoggedIn = !Config.Security || (IsLoggedIn(Config) && Config.SecurityLevel == slAdmin);
}

RightsReread ReadRightsAgain(TConfig& Config, TDM& dm) {
    RightsReread found;
    bool isId = false;
    const qint64 id = Config.LoginID.toLongLong(&isId);
    // An empty or non-numeric LoginID means nobody is logged in: the outcome is Unchanged, with
    // before and after both slNone.
    if (!isId) return found;
    found.before = Config.SecurityLevel;
    found.name = Config.LoginName;
    // A query of its own: a reload may come while another part of the program uses qry1.
    TQuery q(dm.Store());
    q.SetSQL(QStringLiteral("SELECT employee_name,security_level FROM employees WHERE id=:Id"));
    q.SetParam(QStringLiteral("Id"), id);
    bool exists = false;
    QString name;
    qint64 level = slNone;
    try {
        q.Open();
        exists = !q.Eof();
        if (exists) {
            name = q.AsString(0);
            level = q.AsInteger(1);
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    // found.name still holds the name from before, so the bar text names who was logged out.
    if (!exists) {
        LogOut(Config);
        found.outcome = RightsReread::Deleted;
        return found;
    }
    // Example: a stored 7 becomes slNone. If the employee already had slNone, the outcome stays
    // Unchanged, yet the name below is still refreshed.
    found.after = (level >= slNone && level <= slAdmin) ? SecurityLevels(level) : slNone;
    if (found.after != found.before) found.outcome = RightsReread::LevelChanged;
    Config.SecurityLevel = found.after;
    Config.LoginName = name;
    FollowSecuritySetting(Config);
    return found;
}

QString RightsChangeText(const RightsReread& found) {
    switch (found.outcome) {
        case RightsReread::Deleted:
            return QStringLiteral("%1 was deleted on another workstation and has been logged out.").arg(found.name);
        case RightsReread::LevelChanged:
            // Levels are shown as their numbers, e.g. "from 3 to 1".
            return QStringLiteral(
                       "The security level of %1 was changed from %2 to %3 on another workstation; the commands "
                       "follow the new level.")
                .arg(found.name)
                .arg(int(found.before))
                .arg(int(found.after));
        case RightsReread::Unchanged: break;
    }
    return {};
}

QString SecurityTurnedOnText() {
    return QStringLiteral("Security was switched on on another workstation: log in to change the board.");
}

QString MainWindowTitle(const TConfig& Config) {
    const QString title = QStringLiteral("Presenzo");
    if (!IsLoggedIn(Config)) return title;
    // An administrator's title shows the level, not the name.
    if (Config.SecurityLevel == slAdmin) return title + QStringLiteral(" - Administrator");
    return title + QStringLiteral(" - ") + Config.LoginName;
}

bool AdministratorExists(TDM& dm) {
    // Uses the shared qry1, unlike ReadRightsAgain. Only whether any row exists matters, not the
    // column it reads.
    TQuery& q = dm.qry1;
    q.SetSQL(QStringLiteral("SELECT checked_in FROM employees WHERE security_level=3"));
    try {
        q.Open();
    } catch (...) {
        q.Close();
        throw;
    }
    const bool found = !q.Eof();
    q.Close();
    return found;
}

QString NoAdministratorAtStartText(const QString& DatabasePath) {
    // The path appears three times in the text; arg fills every %1 with it, quoted and with native
    // separators.
    const QString file = QLatin1Char('"') + QDir::toNativeSeparators(DatabasePath) + QLatin1Char('"');
    return QStringLiteral(
               "Security is on, but no employee is an administrator, so nobody can log in to change the "
               "board or the options. The database tool makes one: presenzo-dbtool add-employee %1 NAME "
               "--level 3, then presenzo-dbtool set-password %1 NAME (or presenzo-dbtool create-admin "
               "for a new database).")
        .arg(file);
}
