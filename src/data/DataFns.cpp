/*
 * Database work for the attendance board: recording arrivals and departures, checking and changing
 * passwords, listing employees and resources, recording the operating-system user's logins, and
 * building the hours summary. Each function runs its SQL on the single shared query dm.qry1
 * through QueryUse, so one use has to end before the next starts, which is why many uses sit in
 * their own block. Writes that check before they change go through Store().RunWrite, so that the
 * check and the change happen under one write lock. GetHoursWorked reads the closed intervals of
 * each employee, sums them per day, week and month, and fills both an HTML table and cdsTempHours.
 */
#include "data/DataFns.h"

#include <QCoreApplication>
#include <cmath>

#include "data/DayCount.h"
#include "data/ElapsedHours.h"
#include "data/FieldText.h"
#include "data/Passwords.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Process.h"

namespace {

// Login names are cut to 30 characters both when stored and when looked up, so the two always
// agree.
constexpr int LoginNameSize = 30;

// Hides the two rows that GetEmployeeList creates when they are missing.
const QString WithoutSpecialRows = QStringLiteral(" WHERE employee_name<>'Administrator' AND employee_name<>'Manager'");

// Closes qry1 when the function using it ends, however it ends.
class QueryUse {
public:
    // Setting the SQL replaces whatever the shared query held, so two overlapping QueryUse objects
    // on dm.qry1 would disturb each other.
    QueryUse(TQuery& query, const QString& sql) : m_query(query) { m_query.SetSQL(sql); }
    ~QueryUse() { m_query.Close(); }
    TQuery* operator->() { return &m_query; }
    TQuery& operator*() { return m_query; }

private:
    // Refers to a query owned by the TDM; QueryUse only closes it.
    TQuery& m_query;
};

// An id given as text, as a number for binding. A text that is no whole number is refused rather
// than matched against nothing.
qint64 IdValue(const QString& text) {
    bool ok = false;
    // " 42 " gives 42; an empty text or "4x" throws DatabaseError.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) throw DatabaseError(QStringLiteral("'%1' is not a valid id.").arg(text));
    return value;
}

void SetIdOrNull(TQuery& query, const QString& name, const QString& id) {
    bool ok = false;
    // An empty or non-numeric recorder id is bound as NULL instead of failing the insert.
    const qint64 value = id.trimmed().toLongLong(&ok);
    if (ok)
        query.SetParam(name, value);
    else
        query.SetNullParam(name);
}

QString FirstValue(TDM& dm, const QString& sql, const QString& param, const QString& value) {
    QueryUse q(dm.qry1, sql);
    q->SetParam(param, value);
    q->Open();
    // No row gives an empty string; with several rows, the first one the query returns is used.
    return q->Eof() ? QString() : q->AsString(0);
}

QString OSUserName() { return GetWindowsUserName().left(LoginNameSize); }

// Who records an interval: the logged-in employee, else the operating-system user's users row
// (looked up once per connection), else nobody. LoginID itself is left alone: it means that
// someone is logged in.
QString RecorderID(TDM& dm) {
    if (!dm.Config().LoginID.isEmpty()) return dm.Config().LoginID;
    // The lookup result is cached even when it is empty, so an empty recorder is not looked up
    // again while OSUserID stays set.
    if (!dm.OSUserID) dm.OSUserID = GetUserID(dm, OSUserName());
    return *dm.OSUserID;
}

bool EmployeeNamed(TDM& dm, const QString& name) {
    QueryUse q(dm.qry1, QStringLiteral("SELECT checked_in FROM employees WHERE employee_name=:Name"));
    q->SetParam(QStringLiteral("Name"), name);
    q->Open();
    return !q->Eof();
}

void EnsureEmployeeNamed(TDM& dm, const QString& name) {
    // A database that can only be read is shown as it is.
    if (dm.ReadOnly || EmployeeNamed(dm, name)) return;
    // Looked at again under the write lock, so two workstations starting together add one row.
    dm.Store().RunWrite([&] {
        // A row added by another workstation since the first check ends the work here.
        if (EmployeeNamed(dm, name)) return;
        QueryUse q(dm.qry1, QStringLiteral("INSERT INTO employees(employee_name) VALUES(:Name)"));
        q->SetParam(QStringLiteral("Name"), name);
        q->ExecSQL();
    });
}

void RecordUser(TDM& dm, const QString& insertSql, const QString& updateSql, const QString& timeParam) {
    const QString name = OSUserName();
    // Without an operating-system user name nothing is recorded.
    if (name.isEmpty()) return;
    dm.Store().RunWrite([&] {
        bool known = false;
        {
            QueryUse q(dm.qry1, QStringLiteral("SELECT login_name from users Where (login_name = :LoginName)"));
            q->SetParam(QStringLiteral("LoginName"), name);
            q->Open();
            // The block ends the SELECT before the shared query is reused for the write; the
            // lookup and the write share one write lock, so a name is never inserted twice.
            known = q->RecordCount() > 0;
        }
        QueryUse q(dm.qry1, known ? updateSql : insertSql);
        q->SetParam(QStringLiteral("LoginName"), name);
        q->SetDateTimeParam(timeParam, platform::Now());
        q->ExecSQL();
    });
}

// A period of the hours totals: from its first moment, before the next period's.
struct HoursPeriod {
    double from = 0, to = 0;
    // Half-open: with a day from D to D+1, an interval starting exactly at D+1 belongs to the next
    // day.
    bool Holds(double Days) const { return Days >= from && Days < to; }
};

// The employee's closed intervals that start in the period.
QList<AuditInterval> ClosedIntervals(TDM& dm, qint64 employeeId, const HoursPeriod& period) {
    // Open intervals, those with no time_out yet, are left out of the totals.
    QueryUse q(dm.qry1,
               QStringLiteral("SELECT id,time_in,time_out FROM time_audit WHERE employee_id=:Id AND time_in>=:Date1 "
                              "AND time_in<:Date2 AND time_out IS NOT NULL ORDER BY time_in"));
    q->SetParam(QStringLiteral("Id"), employeeId);
    q->SetParam(QStringLiteral("Date1"), period.from);
    q->SetParam(QStringLiteral("Date2"), period.to);
    QList<AuditInterval> intervals;
    for (q->Open(); !q->Eof(); q->Next()) intervals.append({q->AsInteger(0), q->AsFloat(1), q->AsFloat(2)});
    return intervals;
}

QList<RealInterval> Within(const QList<RealInterval>& intervals, const HoursPeriod& period) {
    QList<RealInterval> inside;
    for (const RealInterval& interval : intervals)
        if (period.Holds(interval.Interval.TimeIn)) inside.append(interval);
    return inside;
}

QString IntervalText(const AuditInterval& interval) {
    const QString hhmm = QStringLiteral("HH:mm");
    // An interval with no end is shown as ending when it started; the end date is only written
    // when it falls on another day.
    const double out = interval.TimeOut.value_or(interval.TimeIn);
    QString text = FieldFormat().DateText(DaysToDate(interval.TimeIn)) + QLatin1Char(' ') +
                   DaysToTime(interval.TimeIn).toString(hhmm) + QStringLiteral("–");
    if (DaysToDate(out) != DaysToDate(interval.TimeIn))
        text += FieldFormat().DateText(DaysToDate(out)) + QLatin1Char(' ');
    return text + DaysToTime(out).toString(hhmm);
}

QString FaultText(const IntervalFault& fault) {
    // A fault without a second interval is one that ends before it starts.
    if (!fault.Other)
        return QCoreApplication::translate("GetHoursWorked", "%1 ends before it starts")
            .arg(IntervalText(fault.Interval));
    return QCoreApplication::translate("GetHoursWorked", "%1 overlaps %2")
        .arg(IntervalText(fault.Interval), IntervalText(*fault.Other));
}

// One row of the hours page; an employee with intervals that cannot be counted as they stand gets a
// row marked "check" that names them.
QString HoursRow(const QString& name, const QList<IntervalFault>& faults, const double (&hours)[3]) {
    QString nameCell = HtmlEscaped(name);
    if (!faults.isEmpty()) {
        QStringList texts;
        for (const IntervalFault& fault : faults) texts.append(FaultText(fault));
        // The joined fault text is escaped as a whole, so names and dates cannot break the markup.
        nameCell += QStringLiteral("<br><small>") +
                    HtmlEscaped(QCoreApplication::translate("GetHoursWorked", "Intervals to check: %1")
                                    .arg(texts.join(QStringLiteral("; ")))) +
                    QStringLiteral("</small>");
    }
    return (faults.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"check\">")) +
           QStringLiteral("<td style=\"text-align: left;\">") + nameCell + QStringLiteral("</td><td>") +
           QString::number(hours[0]) + QStringLiteral("</td><td>") + QString::number(hours[1]) +
           QStringLiteral("</td><td>") + QString::number(hours[2]) + QStringLiteral("</td></tr>\r\n");
}

}  // namespace

void UpdateTimeAudit(TDM& dm, const QString& Id, bool IsEmployee, bool GoingOut) {
    // The id and the recorder are resolved before taking the write lock; the recorder lookup may
    // itself query users.
    const qint64 id = IdValue(Id);
    const QString recorder = RecorderID(dm);
    const QString column = IsEmployee ? QStringLiteral("employee_id") : QStringLiteral("resource_id");
    const QString openIntervals = column + QStringLiteral("=:Id AND (time_in IS NULL OR time_out IS NULL)");
    dm.Store().RunWrite([&] {
        bool hasOpenInterval = false;
        {
            QueryUse q(dm.qry1, QStringLiteral("SELECT id FROM time_audit WHERE ") + openIntervals);
            q->SetParam(QStringLiteral("Id"), id);
            q->Open();
            hasOpenInterval = !q->Eof();
        }
        // A departure closes every open interval of this id at once; a departure with nothing
        // open, or an arrival while one is open, changes nothing.
        if (GoingOut && hasOpenInterval) {
            QueryUse q(dm.qry1, QStringLiteral("UPDATE time_audit SET time_out=:TimeOut WHERE ") + openIntervals);
            q->SetParam(QStringLiteral("Id"), id);
            q->SetDateTimeParam(QStringLiteral("TimeOut"), platform::Now());
            q->ExecSQL();
        } else if (!GoingOut && !hasOpenInterval) {
            // An arrival while an interval is open already (a board that was not up to date, a
            // second workstation) opens no second one: the hours would count twice.
            QueryUse q(dm.qry1, QStringLiteral("INSERT INTO time_audit (") + column +
                                    QStringLiteral(",login_id,time_in) VALUES (:Id,:LoginId,:TimeIn)"));
            q->SetParam(QStringLiteral("Id"), id);
            SetIdOrNull(*q, QStringLiteral("LoginId"), recorder);
            q->SetDateTimeParam(QStringLiteral("TimeIn"), platform::Now());
            q->ExecSQL();
        }
    });
}

bool ChangePassword(TDM& dm, const QString& EmployeeId, const QString& OldPassword, const QString& NewPassword) {
    // Returns false for an unknown id or a wrong old password; both passwords are trimmed before
    // use.
    const qint64 id = IdValue(EmployeeId);
    QString stored;
    {
        QueryUse q(dm.qry1, QStringLiteral("SELECT password FROM employees WHERE id=:Id"));
        q->SetParam(QStringLiteral("Id"), id);
        q->Open();
        if (q->Eof()) return false;
        stored = q->AsString(0);
    }
    if (!PasswordMatches(stored, OldPassword.trimmed())) return false;
    const QString hash = HashPassword(NewPassword.trimmed());
    QueryUse q(dm.qry1, QStringLiteral("UPDATE employees SET [password] = :Password WHERE id=:Id"));
    q->SetParam(QStringLiteral("Password"), hash);
    q->SetParam(QStringLiteral("Id"), id);
    // The hash is written without a further check; the row count is left in dm.RowsAffected.
    dm.RowsAffected = q->ExecSQL();
    return true;
}

bool CheckPassword(TDM& dm, const QString& EmployeeName, const QString& Password, SecurityLevels& Level,
                   bool& PasswordOK) {
    // The return value says whether the employee exists; PasswordOK says whether the password
    // matched, and Level is only set when it did.
    PasswordOK = false;
    qint64 id = 0;
    QString stored, levelText;
    {
        QueryUse q(dm.qry1,
                   QStringLiteral("SELECT id,password,security_level FROM employees WHERE employee_name=:Name"));
        q->SetParam(QStringLiteral("Name"), EmployeeName);
        q->Open();
        if (q->Eof()) return false;
        id = q->AsInteger(0);
        stored = q->AsString(1);
        levelText = q->AsString(2);
    }
    if (!PasswordMatches(stored, Password.trimmed())) return true;
    PasswordOK = true;
    const int level = ExtractInteger(levelText);
    // A stored level outside slNone..slAdmin throws instead of being cast to SecurityLevels.
    if (level < slNone || level > slAdmin)
        throw AppError(QStringLiteral("security_level value out of SecurityLevels range"));
    Level = SecurityLevels(level);
    if (!IsPasswordHash(stored) && !dm.ReadOnly) {
        // The hash is stored for next time when the store lets us; a lock or a read-only folder
        // must not turn a correct password away, and the plain value simply stays until then.
        try {
            // "IS :Stored" also matches NULL, so the hash is only written when nobody changed the
            // password since it was read.
            QueryUse q(dm.qry1, QStringLiteral("UPDATE employees SET [password] = :Password WHERE id=:Id AND "
                                               "[password] IS :Stored"));
            q->SetParam(QStringLiteral("Password"), HashPassword(Password.trimmed()));
            q->SetParam(QStringLiteral("Id"), id);
            if (stored.isNull())
                q->SetNullParam(QStringLiteral("Stored"));
            else
                q->SetParam(QStringLiteral("Stored"), stored);
            // Limits how long this write waits for the lock to InteractiveWaitMs, since the user
            // is waiting; the limit holds until the end of the try block.
            const TStore::WaitLimit wait(dm.Store(), TStore::InteractiveWaitMs);
            q->ExecSQL();
        } catch (const AppError&) {
        }
    }
    return true;
}

void GetEmployeeList(TDM& dm, TNameList& Items, bool IncludeSpecial) {
    Items.clear();
    // Both special rows are created first when missing, so this call can write to the database.
    EnsureEmployeeNamed(dm, QStringLiteral("Administrator"));
    EnsureEmployeeNamed(dm, QStringLiteral("Manager"));
    QueryUse q(dm.qry1, QStringLiteral("SELECT id,employee_name FROM employees") +
                            (IncludeSpecial ? QString() : WithoutSpecialRows));
    // Employees are listed in the order the query returns them.
    for (q->Open(); !q->Eof(); q->Next()) Items.append({q->AsString(1), q->AsInteger(0)});
}

void GetResourceList(TDM& dm, TNameList& Items) {
    Items.clear();
    QueryUse q(dm.qry1, QStringLiteral("SELECT id,resource_name FROM resources"));
    for (q->Open(); !q->Eof(); q->Next()) Items.append({q->AsString(1), q->AsInteger(0)});
}

void RecordUserIn(TDM& dm) {
    RecordUser(dm, QStringLiteral("INSERT INTO Users (last_in,login_name) VALUES (:LastIn,:LoginName)"),
               QStringLiteral("UPDATE users SET last_in=:LastIn, last_out=NULL WHERE (login_name = :LoginName)"),
               QStringLiteral("LastIn"));
}

void RecordUserOut(TDM& dm) {
    // Nothing is recorded once the connection is closed or the database is read-only.
    if (!dm.IsOpen() || dm.ReadOnly) return;
    RecordUser(dm, QStringLiteral("INSERT INTO Users (last_out,login_name) VALUES (:LastOut,:LoginName)"),
               QStringLiteral("UPDATE users SET last_out=:LastOut WHERE (login_name = :LoginName)"),
               QStringLiteral("LastOut"));
}

QString GetUserID(TDM& dm, const QString& LoginName) {
    return FirstValue(dm, QStringLiteral("SELECT id from users Where (login_name = :LoginName)"),
                      QStringLiteral("LoginName"), LoginName);
}

QString GetEmployeeID(TDM& dm, const QString& EmployeeName) {
    return FirstValue(dm, QStringLiteral("SELECT id from employees Where (employee_name = :Name)"),
                      QStringLiteral("Name"), EmployeeName);
}

QString GetEmployeeName(TDM& dm, const QString& EmployeeId) {
    QueryUse q(dm.qry1, QStringLiteral("SELECT employee_name from employees Where ( id= :Id)"));
    q->SetParam(QStringLiteral("Id"), IdValue(EmployeeId));
    q->Open();
    return q->Eof() ? QString() : q->AsString(0);
}

bool HasUnreadMessages(TDM& dm, const QString& EmployeeId) {
    // An empty id means no one, so the answer is false without a query; any other id that is not a
    // number throws.
    if (EmployeeId.isEmpty()) return false;
    QueryUse q(dm.qry1, QStringLiteral("SELECT id from messages Where employee_to_id = :Id AND message_read=0"));
    q->SetParam(QStringLiteral("Id"), IdValue(EmployeeId));
    q->Open();
    return !q->Eof();
}

double RoundHours(double Hours) {
    // Day counts carry tiny binary errors; an interval of exactly two and a half hours must still
    // count as a half.
    const double snapped = std::round(Hours * 1e6) / 1e6;
    const double below = std::floor(snapped);
    const double fraction = snapped - below;
    double rounded = below;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 gives 3.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0)) rounded = below + 1;
    // Adding 0.0 turns a negative zero into 0, so the page never shows "-0".
    return rounded + 0.0;
}

QString GetHoursWorked(TDM& dm) {
    // The temporary hours table is refilled from scratch on every call.
    dm.cdsTempHours.Clear();
    TNameList employees;
    GetEmployeeList(dm, employees, false);

    const QDate today = platform::Now().date();
    const QDate weekStart = StartOfWeek(today);
    const QDate monthStart = FirstOfMonth(today);
    // The day after the month's last day, so that the month's range is half-open like the others.
    const QDate nextMonth = LastOfMonth(today.year(), today.month()).addDays(1);
    const HoursPeriod periods[3] = {{DateToDays(today), DateToDays(today.addDays(1))},
                                    {DateToDays(weekStart), DateToDays(weekStart.addDays(7))},
                                    {DateToDays(monthStart), DateToDays(nextMonth)}};
    // A week can begin in the previous month or end in the next one, so one query covers both
    // ranges and each period is filtered from it.
    const HoursPeriod all{qMin(periods[1].from, periods[2].from), qMax(periods[1].to, periods[2].to)};

    QString rows;
    for (const NameListItem& employee : std::as_const(employees)) {
        const QList<RealInterval> intervals = InRealTime(ClosedIntervals(dm, employee.Id, all));
        double hours[3];
        for (int period = 0; period < 3; ++period)
            hours[period] = RoundHours(PresenceHours(Within(intervals, periods[period])));
        // Faults are worked out over all the intervals fetched, not only those of one period; the
        // hours are ordered day, week, month.
        rows += HoursRow(employee.Name, IntervalFaults(intervals), hours);
        dm.cdsTempHours.AppendWorked(employee.Name, hours[0], hours[1], hours[2]);
    }
    return rows;
}
