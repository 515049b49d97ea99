/*
 * Checks that each report template in the shipped catalogue runs against the demo database and
 * prints figures that match totals worked out here straight from the time_audit rows, without the
 * report's own SQL. The fixture reads every interval, filters them by employee and check-in date,
 * and sums their hours. Each test runs a template over a period with optional category filters and
 * usually collapses the output with words(). It then looks for the phrases and numbers it expects,
 * and ends by checking that no dialog was shown. A derived fixture turns security on, logs people
 * in, and checks which messages the Messages report lists and that hand-written templates cannot
 * reach the messages table.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <cmath>
#include <set>

#include "DemoReportsFixture.h"
#include "ScopedTimeZone.h"
#include "data/DataFns.h"
#include "data/DayCount.h"
#include "reports/ReportFunctions.h"
#include "security/LoginCheck.h"
#include "security/SecurityState.h"
#include "util/Conversions.h"

namespace {

// One time_audit row; an interval with an invalid out is still open and counts as zero hours,
// while 09:00 to 12:30 gives 12600000 ms / 3600000 = 3.5.
struct Interval {
    qint64 employee = 0, resource = 0;
    QDateTime in, out;
    double hours() const { return out.isValid() ? in.msecsTo(out) / 3600000.0 : 0.0; }
};

// The demo database's intervals as the store holds them, summed here without the report's SQL.
class ShippedTemplatesTest : public DemoReportsTest {
protected:
    // Rows come back ordered by time_in, so every list built from them is chronological and last()
    // is the latest check-in. A NULL time_out becomes an invalid QDateTime, and the shared qry1 is
    // closed so later queries can reuse it.
    QList<Interval> intervals() {
        QList<Interval> all;
        TQuery& q = dm->qry1;
        q.SetSQL("SELECT employee_id, resource_id, time_in, time_out FROM time_audit ORDER BY time_in");
        for (q.Open(); !q.Eof(); q.Next())
            all.append({q.AsInteger(0), q.AsInteger(1), q.AsDateTime(2), q.IsNull(3) ? QDateTime() : q.AsDateTime(3)});
        q.Close();
        return all;
    }
    // Filters on the check-in date alone, inclusive at both ends, so an interval that crosses
    // midnight belongs to the day it began; the table is read again on each call.
    QList<Interval> of(qint64 employee, const QDate& from, const QDate& to) {
        QList<Interval> found;
        for (const Interval& i : intervals())
            if (i.employee == employee && i.in.date() >= from && i.in.date() <= to) found.append(i);
        return found;
    }
    static double hours(const QList<Interval>& list) {
        double total = 0;
        for (const Interval& i : list) total += i.hours();
        return total;
    }
    // A filter entry names the category and the row id, the form the report run takes to narrow
    // its rows.
    static TFilterEntry employee(qint64 id) { return {TFilterEntry::Parent::Category, "Employee", id}; }
    static TFilterEntry resource(qint64 id) { return {TFilterEntry::Parent::Category, "Resource", id}; }
    qint64 resourceId(const QString& name) {
        return value("SELECT id FROM resources WHERE resource_name='" + name + "'").toLongLong();
    }
    // The whitespace-separated words of the text, so that column gaps do not matter.
    static QString words(const QString& text) { return text.simplified(); }

    // The scripted dialogs record every message raised during the run; on failure their texts are
    // printed one per line.
    void expectNoMessages() { EXPECT_TRUE(scripted->shown.isEmpty()) << scripted->messages().join('\n').toStdString(); }
};

// Monday 2 to Sunday 8 March is the demo week; Wednesday 11 March is the day the printed stamp
// expects.
const QDate kMonday(2026, 3, 2), kSunday(2026, 3, 8), kToday(2026, 3, 11);

TEST_F(ShippedTemplatesTest, TheCatalogueHasItsTemplatesAndPlainQueries) {
    QStringList names;
    // Subdirectories are included and the relative paths are sorted, so the comparison does not
    // depend on the order in which files are found.
    QDirIterator it(shippedReports(), {"*.fr3"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(shippedReports()).relativeFilePath(it.next());
    names.sort();
    EXPECT_EQ(names,
              (QStringList{"Attendance/Employee Intervals.fr3", "Attendance/Hours Worked.fr3", "Employee List.fr3",
                           "Messages.fr3", "Resources and Managers.fr3", "Time Audit.fr3", "Who Is In.fr3"}));
    for (const QString& name : names) {
        const QString sql = binding->GetReportSQL(shippedReports() + name);
        EXPECT_FALSE(sql.startsWith('\'')) << name.toStdString() << ": the query is stored as it runs";
        // Hours reports are exempt from the check that the query starts with a plain lower-case
        // select.
        EXPECT_TRUE(binding->IsHoursReport() || sql.startsWith("select ")) << name.toStdString();
        // An empty list means the loaded template held no items the renderer could not handle.
        EXPECT_TRUE(binding->frxReport1.reportTemplate().unsupportedItems().isEmpty()) << name.toStdString();
    }
}

TEST_F(ShippedTemplatesTest, EveryTemplateRunsWithTheWindowsDefaults) {
    QDirIterator it(shippedReports(), {"*.fr3"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(shippedReports()).relativeFilePath(it.next());
        const QString text = run(name, kToday, kToday);
        EXPECT_TRUE(text.contains("Page 1 of ")) << name.toStdString() << "\n" << text.toStdString();
        // The stamp is printed day first, with the fixture's clock at 10:30 on kToday.
        EXPECT_TRUE(text.contains("Printed 11/03/2026 10:30:00")) << name.toStdString();
    }
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, TimeAuditTotalsTheChosenEmployeesByDay) {
    const qint64 alice = employeeId("Alice Moretti"), ben = employeeId("Ben Okafor");
    // Collapsing whitespace lets the checks span column gaps and line breaks as single spaces.
    const QString text = words(run("Time Audit.fr3", kMonday, kSunday, {employee(alice), employee(ben)}));
    EXPECT_TRUE(text.contains("Alice Moretti"));
    EXPECT_TRUE(text.contains("Ben Okafor"));
    EXPECT_FALSE(text.contains("Chloe Dubois"));
    for (qint64 id : {alice, ben}) {
        const QList<Interval> week = of(id, kMonday, kSunday);
        ASSERT_FALSE(week.isEmpty());
        // Each employee's footer should give the interval count and the summed hours in the same
        // decimal format the report uses.
        EXPECT_TRUE(text.contains(QString("%1 intervals Total %2 h").arg(week.size()).arg(FormatDecimal(hours(week)))))
            << text.toStdString();
        const QList<Interval> monday = of(id, kMonday, kMonday);
        EXPECT_TRUE(text.contains("Monday 02/03/2026"));
        // The day total is only checked when the employee has intervals on the Monday.
        if (!monday.isEmpty()) EXPECT_TRUE(text.contains("Day total " + FormatDecimal(hours(monday))));
    }
    // The grand total is the two employees' weekly lists joined, so both counts and hours add up.
    const QList<Interval> both = of(alice, kMonday, kSunday) + of(ben, kMonday, kSunday);
    EXPECT_TRUE(
        text.contains(QString("All employees: %1 intervals %2 h").arg(both.size()).arg(FormatDecimal(hours(both)))))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Saturday")) << "nobody works at the weekend";
    expectNoMessages();
}

// Someone still in today has no day total yet: the day says "still in", with the hours of the day's
// closed intervals when there are any.
TEST_F(ShippedTemplatesTest, TimeAuditSaysStillInForADayWithAnOpenInterval) {
    const QString text = words(run("Time Audit.fr3", kToday, kToday));
    int stillIn = 0;
    for (const char* name : {"Alice Moretti", "Ben Okafor", "Chloe Dubois"}) {
        const QList<Interval> today = of(employeeId(name), kToday, kToday);
        // Skips anyone with no interval today or whose latest interval is closed, leaving only
        // those still in.
        if (today.isEmpty() || today.last().out.isValid()) continue;
        ++stillIn;
        const double closed = hours(today);
        // Only a day with some closed hours prints a total ahead of "still in".
        if (closed > 0) EXPECT_TRUE(text.contains("Day total " + FormatDecimal(closed) + ", still in")) << name;
    }
    ASSERT_GT(stillIn, 0) << "the demo data has someone in now";
    // A day whose only interval is open must not print a zero total.
    EXPECT_FALSE(text.contains("Day total " + FormatDecimal(0))) << text.toStdString();
    // At least one "still in" must not be followed by an en dash, so the open interval is not
    // printed as the start of a time range.
    EXPECT_TRUE(text.contains(QRegularExpression("still in (?!–)"))) << text.toStdString();
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, TimeAuditCountsTheHoursThatPassedWhenTheClocksChange) {
    // In Berlin the clocks go forward on 29 March 2026, so 01:30 to 03:30 is one hour, and back on
    // 25 October, so 01:00 to 05:00 is five hours; together they make six.
    const ScopedTimeZone zone("Europe/Berlin");
    TQuery& q = dm->qry1;
    q.SetSQL("INSERT INTO employees (employee_name, checked_in, date_back) VALUES ('Dirk Sommer', 1, 2)");
    q.ExecSQL();
    const qint64 dirk = employeeId("Dirk Sommer");
    // Wall-clock times as the office clock showed them.
    const QDate spring(2026, 3, 29), autumn(2026, 10, 25);
    const std::pair<QDateTime, QDateTime> intervals[] = {
        {QDateTime(spring, QTime(1, 30)), QDateTime(spring, QTime(3, 30))},
        {QDateTime(autumn, QTime(1, 0)), QDateTime(autumn, QTime(5, 0))}};
    for (const auto& [in, out] : intervals) {
        q.SetSQL("INSERT INTO time_audit (employee_id, time_in, time_out) VALUES (:Id, :TimeIn, :TimeOut)");
        q.SetParam("Id", dirk);
        q.SetDateTimeParam("TimeIn", in);
        q.SetDateTimeParam("TimeOut", out);
        q.ExecSQL();
    }
    q.Close();

    // Each run limits the period to the changeover day, or spans both, and Dirk is the only
    // employee in the filter.
    QString text = words(run("Time Audit.fr3", spring, spring, {employee(dirk)}));
    EXPECT_TRUE(text.contains("Sunday 29/03/2026 01:30 – 03:30 " + FormatDecimal(1.0))) << text.toStdString();
    EXPECT_TRUE(text.contains("1 interval Total " + FormatDecimal(1.0) + " h")) << text.toStdString();
    text = words(run("Time Audit.fr3", autumn, autumn, {employee(dirk)}));
    EXPECT_TRUE(text.contains("Sunday 25/10/2026 01:00 – 05:00 " + FormatDecimal(5.0))) << text.toStdString();
    text = words(run("Time Audit.fr3", spring, autumn, {employee(dirk)}));
    EXPECT_TRUE(text.contains("2 intervals Total " + FormatDecimal(6.0) + " h")) << text.toStdString();
    // The other templates must also give one hour for the spring interval, not the two a plain
    // wall-clock difference would give.
    for (const char* name : {"Attendance/Employee Intervals.fr3", "Employee List.fr3"}) {
        text = words(run(name, spring, spring, {employee(dirk)}));
        EXPECT_TRUE(text.contains(FormatDecimal(1.0))) << name << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(FormatDecimal(2.0))) << name << "\n" << text.toStdString();
    }

    // Moving the clock to 18:00 on the spring day makes that day today for Hours Worked, whose row
    // for Dirk should then show 1 in each of its three number columns.
    services.clock().now = QDateTime(spring, QTime(18, 0));
    text = run("Attendance/Hours Worked.fr3", spring, spring);
    EXPECT_TRUE(QRegularExpression(R"(Dirk Sommer\s+1\s+1\s+1\s*\n)").match(text).hasMatch()) << text.toStdString();
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, HoursWorkedShowsEveryEmployeesWholeHours) {
    // Although an employee filter and an extra argument are passed, every employee's row is
    // expected below.
    const QString text = run("Attendance/Hours Worked.fr3", kToday, kToday, {employee(1)}, "ignored");
    TNameList employees;
    GetEmployeeList(*dm, employees, false);
    double weekTotal = 0, monthTotal = 0;
    for (const NameListItem& e : employees) {
        // Each employee's hours are rounded to whole hours before they are added to the totals, so
        // the total row is a sum of rounded values; under the default rounding mode 2.5 becomes 2.
        const double week = std::nearbyint(hours(of(e.Id, QDate(2026, 3, 9), kToday)));
        const double month = std::nearbyint(hours(of(e.Id, QDate(2026, 3, 1), kToday)));
        weekTotal += week;
        monthTotal += month;
        // The row is the escaped name, then 0, the week and the month figures separated by
        // whitespace, and then the end of the line.
        const QRegularExpression row(QRegularExpression::escape(e.Name) +
                                     QString(R"(\s+0\s+%1\s+%2\s*\n)").arg(week).arg(month));
        EXPECT_TRUE(row.match(text).hasMatch()) << e.Name.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(QRegularExpression(QString(R"(All employees\s+0\s+%1\s+%2)").arg(weekTotal).arg(monthTotal))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    // The demo data holds fifteen employees.
    EXPECT_EQ(employees.size(), 15);
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, EmployeeListShowsWhereEachOneIsAndTheirPeriod) {
    const QString text = words(run("Employee List.fr3", QDate(2026, 3, 1), kToday));
    EXPECT_TRUE(text.contains("15 employees")) << text.toStdString();
    const qint64 grace = employeeId("Grace Lindqvist");
    const QList<Interval> month = of(grace, QDate(2026, 3, 1), kToday);
    // Counting distinct check-in dates gives the number of days worked, however many intervals a
    // day has.
    std::set<QDate> days;
    for (const Interval& i : month) days.insert(i.in.date());
    // date_back is stored as a day count and turned into a date before it is formatted.
    const QString dateBack =
        DaysToDate(value("SELECT date_back FROM employees WHERE id=" + QString::number(grace)).toDouble())
            .toString("dd/MM/yyyy");
    EXPECT_TRUE(text.contains(QString("Grace Lindqvist Out %1 On holiday %2 %3 %4")
                                  .arg(dateBack)
                                  .arg(days.size())
                                  .arg(FormatDecimal(hours(month)))
                                  .arg(month.last().in.date().toString("dd/MM/yyyy"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Alice Moretti In"));
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, WhoIsInListsTheOpenIntervalsOfThePeriod) {
    const QString text = run("Who Is In.fr3", kToday, kToday);
    int in = 0;
    TNameList employees;
    GetEmployeeList(*dm, employees, false);
    for (const NameListItem& e : employees) {
        const QList<Interval> today = of(e.Id, kToday, kToday);
        // Someone is in when their latest interval today has no end; each name must appear exactly
        // when that holds.
        const bool open = !today.isEmpty() && !today.last().out.isValid();
        in += open ? 1 : 0;
        EXPECT_EQ(text.contains(e.Name), open) << e.Name.toStdString();
        if (open)
            EXPECT_TRUE(words(text).contains(e.Name + " Wednesday 11/03/2026 at " + today.last().in.toString("HH:mm")));
    }
    // The demo data has more than five people in, and the footer must give the same count.
    EXPECT_GT(in, 5);
    EXPECT_TRUE(words(text).contains(QString("%1 in").arg(in)));
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, ResourcesShowTheirManagersAndUse) {
    const qint64 boardroom = resourceId("Boardroom"), projector = resourceId("Projector");
    const QString text =
        words(run("Resources and Managers.fr3", kMonday, kSunday, {resource(boardroom), resource(projector)}));
    // Each resource is paired with the manager the demo data gives it.
    for (const auto& [id, name, manager] : {std::tuple{boardroom, QString("Boardroom"), QString("Alice Moretti")},
                                            std::tuple{projector, QString("Projector"), QString("Daniel Novak")}}) {
        QList<Interval> used;
        // Resource use is picked by check-in date within the week, in the same way as of().
        for (const Interval& i : intervals())
            if (i.resource == id && i.in.date() >= kMonday && i.in.date() <= kSunday) used.append(i);
        ASSERT_FALSE(used.isEmpty());
        // Either status word is accepted between the manager and the usage figures.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(name + " " + manager) + " (In|Out) " +
                                       QString("%1 %2").arg(used.size()).arg(FormatDecimal(hours(used))))
                        .match(text)
                        .hasMatch())
            << text.toStdString();
    }
    // Pool Car was not in the filter, so it must not appear, and the footer counts only the two
    // chosen resources.
    EXPECT_FALSE(text.contains("Pool Car"));
    EXPECT_TRUE(text.contains("2 resources"));
    expectNoMessages();
}

TEST_F(ShippedTemplatesTest, MessagesNameSenderAndRecipientThroughTheDetailQuery) {
    // The period runs from 5 to 10 March and the filter picks only messages for Alice.
    const QString text =
        words(run("Messages.fr3", QDate(2026, 3, 5), QDate(2026, 3, 10), {employee(employeeId("Alice Moretti"))}));
    // Sender and recipient names come from the detail query, not from the ids on the message row.
    EXPECT_TRUE(
        text.contains("Quarterly figures read From Ben Okafor to Alice Moretti Could you send me the draft before "
                      "Friday? Thanks, Ben"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Leave request")) << "sent after the period";
    EXPECT_FALSE(text.contains("Boardroom")) << "sent to someone else";
    EXPECT_TRUE(text.contains("1 message "));
    expectNoMessages();
}

// The sender's row was deleted since: the report says so instead of leaving "From" empty.
TEST_F(ShippedTemplatesTest, MessagesFromADeletedSenderSaySo) {
    const qint64 alice = employeeId("Alice Moretti"), ben = employeeId("Ben Okafor");
    TQuery& q = dm->qry1;
    // With Ben's row gone, the message he sent no longer has a sender to join to.
    q.SetSQL("DELETE FROM employees WHERE id=:Id");
    q.SetParam("Id", ben);
    q.ExecSQL();
    q.Close();
    const QString text = words(run("Messages.fr3", QDate(2026, 3, 5), QDate(2026, 3, 10), {employee(alice)}));
    EXPECT_TRUE(text.contains("Quarterly figures read From (deleted employee) to Alice Moretti")) << text.toStdString();
    expectNoMessages();
}

// With security on, the messages report is the reader's own unless the administrator runs it.
class SecuredMessagesTest : public ShippedTemplatesTest {
protected:
    struct Message {
        QString subject;
        qint64 to = 0, from = 0;
    };
    QList<Message> messages() {
        QList<Message> all;
        TQuery& q = dm->qry1;
        q.SetSQL("SELECT subject, employee_to_id, employee_from_id FROM messages");
        for (q.Open(); !q.Eof(); q.Next()) all.append({q.AsString(0), q.AsInteger(1), q.AsInteger(2)});
        q.Close();
        return all;
    }
    // A failed assertion here returns only from this helper, so the caller's test carries on
    // without a login.
    void logIn(const QString& name, const QString& password, SecurityLevels expected) {
        const LoginAttempt attempt = CheckLogin(*dm, name, password);
        ASSERT_EQ(attempt.outcome, LoginAttempt::Accepted) << name.toStdString();
        ASSERT_EQ(attempt.level, expected) << name.toStdString();
        LogIn(*config, attempt.employeeId, attempt.employeeName, attempt.level);
    }
    // The period covers the thirty days up to kToday.
    QString runMessages() { return words(run("Messages.fr3", kToday.addDays(-30), kToday)); }
    // The report lists exactly the messages that `shows` picks.
    void expectListed(const QString& text, const std::function<bool(const Message&)>& shows) {
        int count = 0;
        for (const Message& m : messages()) {
            EXPECT_EQ(text.contains(m.subject), shows(m)) << m.subject.toStdString() << "\n" << text.toStdString();
            count += shows(m) ? 1 : 0;
        }
        // A count of 1 expects "1 message ", and any other count uses the plural, such as "0
        // messages ".
        EXPECT_TRUE(text.contains(QString("%1 %2 ").arg(count).arg(count == 1 ? "message" : "messages")))
            << count << "\n"
            << text.toStdString();
    }
};

TEST_F(SecuredMessagesTest, AnEmployeeSeesOnlyTheMessagesToAndFromThemselves) {
    // Security is switched on before the login, so the run uses Ben's user level.
    config->Security = true;
    logIn("Ben Okafor", "", slUser);
    const qint64 ben = employeeId("Ben Okafor");
    const QString text = runMessages();
    expectListed(text, [&](const Message& m) { return m.to == ben || m.from == ben; });
    EXPECT_TRUE(text.contains("Quarterly figures")) << "Ben sent it";
    EXPECT_TRUE(text.contains("Van keys")) << "Ben received it";
    expectNoMessages();

    // The report's queries closed, the program reads every message again.
    EXPECT_EQ(value("SELECT count(*) FROM messages").toInt(), messages().size());
    EXPECT_EQ(messages().size(), 6);
}

TEST_F(SecuredMessagesTest, TheAdministratorAndARunWithoutSecuritySeeEveryMessage) {
    config->Security = true;
    logIn("Administrator", "admin", slAdmin);
    expectListed(runMessages(), [](const Message&) { return true; });
    // After logging out, security is turned off and the setting is applied again before the second
    // run.
    LogOut(*config);
    config->Security = false;
    FollowSecuritySetting(*config);
    expectListed(runMessages(), [](const Message&) { return true; });
    expectNoMessages();
}

TEST_F(SecuredMessagesTest, NobodyLoggedInSeesNoMessages) {
    config->Security = true;
    LogOut(*config);
    // With security on and nobody logged in, no subject may appear and the footer should read zero
    // messages.
    expectListed(runMessages(), [](const Message&) { return false; });
    expectNoMessages();
}

TEST_F(SecuredMessagesTest, ATemplateCannotReachTheTableAnotherWay) {
    config->Security = true;
    logIn("Ben Okafor", "", slUser);
    QTemporaryDir folder;
    // The four queries reach the messages table directly, through an aggregate, through a subquery
    // and through a common table expression, each naming the main schema.
    for (const char* sql : {"select subject from main.messages", "select count(*) as n from main.messages",
                            "select subject from (select * from main.messages) m",
                            "with m as (select * from main.messages) select subject from m"}) {
        const QString file = folder.filePath("Sneaky.fr3");
        WriteTemplate(file, {{{"SQL", sql}}, {"Sneaky"}, {"[frxDBDataset1.\"subject\"]"}});
        // Earlier dialogs are cleared so that each attempt must raise exactly one message.
        scripted->shown.clear();
        scripted->expectMessages(1);
        binding->InitializeReport(file, {}, {});
        // The refused query must never be opened, and the run is finished before the dialog is
        // checked.
        EXPECT_FALSE(dm->qryReport.Active()) << sql;
        binding->FinishRun();
        ASSERT_EQ(scripted->shown.size(), 1) << sql;
        const QString said = scripted->shown[0].text;
        // Either wording of the refusal is accepted.
        EXPECT_TRUE(said.contains("prohibited") || said.contains("not authorized")) << said.toStdString();
    }
}

TEST_F(ShippedTemplatesTest, EmployeeIntervalsListsEachIntervalOfThePeriodUnderItsEmployee) {
    const qint64 ben = employeeId("Ben Okafor");
    const QString text = words(run("Attendance/Employee Intervals.fr3", QDate(2026, 3, 9), kToday, {employee(ben)}));
    const QList<Interval> period = of(ben, QDate(2026, 3, 9), kToday);
    ASSERT_GE(period.size(), 3);
    // The expected text is the heading followed by every interval in check-in order, with the day
    // name from the default locale and "still in" for an open interval.
    QString expected = QString("Ben Okafor %1 intervals, %2 h").arg(period.size()).arg(FormatDecimal(hours(period)));
    for (const Interval& i : period) {
        expected += " " + QLocale().dayName(i.in.date().dayOfWeek()) + " " + i.in.toString("dd/MM/yyyy HH:mm") + " " +
                    (i.out.isValid() ? i.out.toString("HH:mm") + " " + FormatDecimal(i.hours()) : QString("still in"));
    }
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // Ben's intervals before 9 March must stay out of the report.
    EXPECT_FALSE(text.contains("06/03/2026")) << "intervals before the period stay out";
    EXPECT_FALSE(text.contains("Alice Moretti"));
    // Only Ben matches the filter, so the footer counts one employee.
    EXPECT_TRUE(text.contains("1 employee "));
    expectNoMessages();
}

}  // namespace
