#pragma once

#include <QString>

#include "settings/Config.h"

class TDM;

// What a log-in attempt found.
struct LoginAttempt {
    enum Outcome { Accepted, WrongPassword, UnknownName };
    Outcome outcome = UnknownName;
    qint64 employeeId = 0;  // when accepted: the employee whose password matched
    QString employeeName;   // when accepted: the name as stored
    SecurityLevels level = slNone;
};

// Checks a typed name and password against the employees table. The id of an accepted log-in is
// that of the employee whose password was checked (the first of that name), found by name, so a
// name typed without choosing a list entry logs in as that employee too. The rows "Administrator"
// and "Manager" never log in with an empty password (WrongPassword). Throws AppError for a
// stored level outside 0 to 3 and DatabaseError when the store refuses.
LoginAttempt CheckLogin(TDM& dm, const QString& Name, const QString& Password);

// The texts the log-in and password dialogs show.
namespace LoginMessages {
inline const char* const PasswordIncorrect = "Password incorrect.";
inline const char* const InvalidLoginID = "Invalid LoginID.";
inline const char* const PasswordsDoNotMatch = "Passwords do not match.";
inline const char* const PasswordsBlank = "Passwords cannot be blank.";
inline const char* const PasswordChanged = "Password changed.";
inline const char* const InvalidPassword = "Invalid password.";
}  // namespace LoginMessages

// Why a new password cannot be taken, or nullptr when it can: the two entries must be the same,
// and not blank once blanks at either end are removed (as the store removes them).
const char* NewPasswordProblem(const QString& NewPassword, const QString& Repeated);
