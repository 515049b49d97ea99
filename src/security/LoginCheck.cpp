#include "security/LoginCheck.h"

#include "data/DataFns.h"
#include "data/fDM.h"

LoginAttempt CheckLogin(TDM& dm, const QString& Name, const QString& Password) {
    LoginAttempt attempt;
    SecurityLevels level = slNone;
    bool passwordOK = false;
    if (!CheckPassword(dm, Name, Password, level, passwordOK)) return attempt;
    // The two rows the program makes itself have no password until one is set: nobody logs in
    // under their names with an empty one.
    const bool specialRow = Name.trimmed().compare(QStringLiteral("Administrator"), Qt::CaseInsensitive) == 0 ||
                            Name.trimmed().compare(QStringLiteral("Manager"), Qt::CaseInsensitive) == 0;
    if (specialRow && Password.trimmed().isEmpty()) passwordOK = false;
    if (!passwordOK) {
        attempt.outcome = LoginAttempt::WrongPassword;
        return attempt;
    }
    const QString id = GetEmployeeID(dm, Name);
    bool isNumber = false;
    attempt.employeeId = id.toLongLong(&isNumber);
    // The row went away between the two look-ups: nobody to log in as.
    if (!isNumber) return attempt;
    attempt.outcome = LoginAttempt::Accepted;
    attempt.employeeName = GetEmployeeName(dm, id);
    attempt.level = level;
    return attempt;
}

const char* NewPasswordProblem(const QString& NewPassword, const QString& Repeated) {
    if (NewPassword != Repeated) return LoginMessages::PasswordsDoNotMatch;
    if (NewPassword.trimmed().isEmpty()) return LoginMessages::PasswordsBlank;
    return nullptr;
}
