#pragma once

#include <QList>
#include <QString>

#include "settings/Config.h"
#include "util/Files.h"  // DatabaseExists

class TDM;

// The attendance data functions. Each works on the data module's qry1 and closes it again; values
// travel as bound parameters. A statement the store refuses reaches the caller as DatabaseError.

// An entry of a name list: a shown name and the id of its row.
struct NameListItem {
    QString Name;
    qint64 Id = 0;
    bool operator==(const NameListItem&) const = default;
};
using TNameList = QList<NameListItem>;

// Opens (arriving) or closes (GoingOut) the entity's interval of presence in time_audit. Id is
// the employee's or resource's id. Arriving opens a new interval unless one is open already;
// going out closes every open interval of the entity at once; going out with none open writes
// nothing. The interval's
// recorder is the logged-in employee, else the operating-system user's users row, else empty.
void UpdateTimeAudit(TDM& dm, const QString& Id, bool IsEmployee, bool GoingOut);

// Stores NewPassword (as a hash, blanks at either end removed) when OldPassword matches the stored
// one. False when the employee does not exist or OldPassword does not match.
bool ChangePassword(TDM& dm, const QString& EmployeeId, const QString& OldPassword, const QString& NewPassword);

// Looks up the first employee of that name. Result: whether one exists. When Password (blanks at
// either end removed) matches, PasswordOK is true and Level is the stored security level; a stored
// password that is not yet a hash is replaced by its hash on that match when the store allows it
// (a refused write leaves the plain value for next time and the log-in stands). Throws AppError "security_
// level value out of SecurityLevels range" for a level outside 0 to 3; Level is untouched then
// and when the password does not match.
bool CheckPassword(TDM& dm, const QString& EmployeeName, const QString& Password, SecurityLevels& Level,
                   bool& PasswordOK);

// The employees in the store's order, without 'Administrator' and 'Manager' unless IncludeSpecial.
// Adds either special row when it is missing (first 'Administrator', then 'Manager') unless the
// database is read-only.
void GetEmployeeList(TDM& dm, TNameList& Items, bool IncludeSpecial);
void GetResourceList(TDM& dm, TNameList& Items);

// The start and exit records of the operating-system user (first 30 characters of the name) in
// users. Nothing happens for an empty name, nor for RecordUserOut while the database is closed or
// read-only.
void RecordUserIn(TDM& dm);
void RecordUserOut(TDM& dm);

// Look-ups: the first row's value, empty when there is none.
QString GetUserID(TDM& dm, const QString& LoginName);
QString GetEmployeeID(TDM& dm, const QString& EmployeeName);
QString GetEmployeeName(TDM& dm, const QString& EmployeeId);

// Whether the employee has a message not yet read; false for an empty id.
bool HasUnreadMessages(TDM& dm, const QString& EmployeeId);

// Hours worked today, this week (from the locale's first day of the week) and this month by every
// employee but the special rows, in whole hours (halves to the even neighbour). An interval counts
// for the period its start lies in; a period runs from its first moment to just before the next
// one. The hours are those that really passed (ElapsedHours.h), overlapping intervals count once,
// and open intervals and those that end before they start count nothing.
// Refills dm.cdsTempHours and returns one HTML table row per employee, each ended by CR LF; names are
// escaped, so a name holding markup shows as text. The row of an employee whose intervals overlap
// or run backwards has the class "check" and names those intervals under the name.
QString GetHoursWorked(TDM& dm);

// Whole hours as the hours totals show them: to the nearest, halves to the even neighbour.
double RoundHours(double Hours);
