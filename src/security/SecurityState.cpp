#include "security/SecurityState.h"

#include <QDir>

#include "data/fDM.h"

bool IsLoggedIn(const TConfig& Config) { return !Config.LoginID.isEmpty(); }

void LogIn(TConfig& Config, qint64 EmployeeId, const QString& EmployeeName, SecurityLevels Level) {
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

QString MainWindowTitle(const TConfig& Config) {
    const QString title = QStringLiteral("Presenzo");
    if (!IsLoggedIn(Config)) return title;
    if (Config.SecurityLevel == slAdmin) return title + QStringLiteral(" - Administrator");
    return title + QStringLiteral(" - ") + Config.LoginName;
}

bool AdministratorExists(TDM& dm) {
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
    const QString file = QLatin1Char('"') + QDir::toNativeSeparators(DatabasePath) + QLatin1Char('"');
    return QStringLiteral(
               "Security is on, but no employee is an administrator, so nobody can log in to change the "
               "board or the options. The database tool makes one: presenzo-dbtool add-employee %1 NAME "
               "--level 3, then presenzo-dbtool set-password %1 NAME (or presenzo-dbtool create-admin "
               "for a new database).")
        .arg(file);
}
