/*
 * Tests the data functions against a fresh database built by the DataTest fixture. Each test seeds
 * rows through the fixture's helpers or the ones below, calls one function on the connected data
 * module, then reads the tables back with plain SQL. The tests set the fixture's clock and
 * operating-system user themselves, and move the clock between calls so that intervals can be told
 * apart. The helpers here share the data module's qry1, so each one sets its SQL and every
 * parameter before it executes.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>

#include "DataFixture.h"
#include "data/DataFns.h"
#include "data/DayCount.h"
#include "data/Passwords.h"

namespace {
class DataFnsTest : public DataTest {
protected:
    // Takes the first value of the query as an integer; used both for COUNT(*) and for single ids.
    qint64 count(const QString& sql) { return value(sql).toLongLong(); }
    QString text(const QString& sql) { return value(sql).toString(); }
    // Writes the column directly rather than through ChangePassword, so a test can store plain
    // text; a null QVariant becomes SQL NULL rather than an empty string, which keeps a missing
    // password apart from an empty one.
    void setPassword(qint64 id, const QVariant& password) {
        TQuery& q = dm->qry1;
        q.SetSQL("UPDATE employees SET password=:P WHERE id=:Id");
        if (password.isNull())
            q.SetNullParam("P");
        else
            q.SetParam("P", password.toString());
        q.SetParam("Id", id);
        q.ExecSQL();
    }
    // Stores security_level as free text; the tests below show CheckPassword taking its leading
    // number, e.g. "2" gives slManager.
    void setLevel(qint64 id, const QString& level) {
        TQuery& q = dm->qry1;
        q.SetSQL("UPDATE employees SET security_level=:L WHERE id=:Id");
        q.SetParam("L", level);
        q.SetParam("Id", id);
        q.ExecSQL();
    }
    // March 2026, so at(11, 18) is Wednesday the 11th at 18:00, the 9th is a Monday and the 8th a
    // Sunday.
    QDateTime at(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }
};

// The store decides the order of a list without ORDER BY (here the name index); compare by id.
TNameList ById(TNameList items) {
    // Sorting by Id makes the comparison independent of the order the store returns.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    return items;
}

// Sets the default locale for one test.
class ScopedLocale {
public:
    // m_previous is default-constructed before this body runs, so it captures the locale in force
    // before the change; the destructor restores it so later tests are unaffected.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};
}  // namespace

// In a fresh database Ann gets id 1, which is why the queries can name employee_id=1; with no one
// logged in, login_id must be the users row of the operating-system user tester.
TEST_F(DataFnsTest, ArrivalOpensAnIntervalRecordedByTheOperatingSystemUser) {
    const qint64 ann = addEmployee("Ann");
    UpdateTimeAudit(*dm, QString::number(ann), true, false);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE employee_id=1 AND resource_id IS NULL AND time_out IS NULL"),
              1);
    EXPECT_DOUBLE_EQ(value("SELECT time_in FROM time_audit").toDouble(), DateTimeToDays(services.clock().now));
    EXPECT_EQ(value("SELECT login_id FROM time_audit").toLongLong(),
              count("SELECT id FROM users WHERE login_name='tester'"));
    EXPECT_TRUE(config->LoginID.isEmpty());  // recording an interval logs nobody in
}

// A logged-in employee's LoginID is recorded in preference to the operating-system user; once the
// users rows and OSUserID are both cleared there is no recorder, and login_id is NULL rather than
// an error.
TEST_F(DataFnsTest, TheLoggedInEmployeeRecordsAndAnUnknownRecorderIsEmpty) {
    const qint64 ann = addEmployee("Ann");
    config->LoginID = "7";
    UpdateTimeAudit(*dm, QString::number(ann), true, false);
    EXPECT_EQ(count("SELECT login_id FROM time_audit WHERE id=1"), 7);

    config->LoginID.clear();
    exec("DELETE FROM users");
    dm->OSUserID.reset();
    UpdateTimeAudit(*dm, QString::number(ann), true, false);
    EXPECT_TRUE(value("SELECT login_id FROM time_audit WHERE id=2").isNull());
    EXPECT_TRUE(config->LoginID.isEmpty());
}

// Ann's two open rows must both be closed with one and the same time_out, while Bob's open row
// stays open; Bob's row with a NULL time_in already has a time_out and is not open.
TEST_F(DataFnsTest, DepartureClosesEveryOpenIntervalOfThatEntityOnly) {
    const qint64 ann = addEmployee("Ann");
    const qint64 bob = addEmployee("Bob");
    addInterval(ann, at(10, 8), QDateTime());  // two left open by an older version
    addInterval(ann, at(11, 8), QDateTime());
    UpdateTimeAudit(*dm, QString::number(bob), true, false);
    ASSERT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE employee_id=1 AND time_out IS NULL"), 2);
    exec("INSERT INTO time_audit (employee_id, time_in, time_out) VALUES (2, NULL, 46000)");  // damaged row of Bob
    // An hour later, so the time_out differs from every time_in and matching the clock proves the
    // new time was written.
    services.clock().now = services.clock().now.addSecs(3600);
    UpdateTimeAudit(*dm, QString::number(ann), true, true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE employee_id=1 AND time_out IS NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT time_out) FROM time_audit WHERE employee_id=1"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT time_out FROM time_audit WHERE employee_id=1 LIMIT 1").toDouble(),
                     DateTimeToDays(services.clock().now));
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE employee_id=2 AND time_out IS NULL"), 1);
}

// A second arrival (a board that was not up to date) would count the hours twice.
TEST_F(DataFnsTest, AnArrivalWhileAnIntervalIsOpenOpensNoSecondOne) {
    const qint64 ann = addEmployee("Ann");
    const qint64 room = addResource("Room 1");
    // The same sequence runs for an employee and a resource: ten minutes on, a second arrival
    // keeps the first time_in and adds no row, while an arrival after a departure does open a
    // second row.
    for (const bool isEmployee : {true, false}) {
        const QString id = QString::number(isEmployee ? ann : room);
        const QString column = isEmployee ? "employee_id" : "resource_id";
        UpdateTimeAudit(*dm, id, isEmployee, false);
        const double opened = value("SELECT time_in FROM time_audit WHERE " + column + "=" + id).toDouble();
        services.clock().now = services.clock().now.addSecs(600);
        UpdateTimeAudit(*dm, id, isEmployee, false);
        EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE " + column + "=" + id), 1);
        EXPECT_DOUBLE_EQ(value("SELECT time_in FROM time_audit WHERE " + column + "=" + id).toDouble(), opened);
        UpdateTimeAudit(*dm, id, isEmployee, true);
        UpdateTimeAudit(*dm, id, isEmployee, false);
        EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE " + column + "=" + id), 2);
    }
}

// The finished interval of the 10th keeps its 17:00 time_out and no row is added.
TEST_F(DataFnsTest, DepartureWithoutAnOpenIntervalWritesNothing) {
    const qint64 ann = addEmployee("Ann");
    addInterval(ann, at(10, 9), at(10, 17));
    UpdateTimeAudit(*dm, QString::number(ann), true, true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit"), 1);
    EXPECT_DOUBLE_EQ(value("SELECT time_out FROM time_audit").toDouble(), DateTimeToDays(at(10, 17)));
}

TEST_F(DataFnsTest, ResourcesUseTheirOwnColumn) {
    const qint64 room = addResource("Room 1");
    UpdateTimeAudit(*dm, QString::number(room), false, false);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE resource_id=1 AND employee_id IS NULL"), 1);
    UpdateTimeAudit(*dm, QString::number(room), false, true);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit WHERE resource_id=1 AND time_out IS NOT NULL"), 1);
}

// Both a text that is no number and an empty id throw DatabaseError, and no time_audit row is
// written.
TEST_F(DataFnsTest, AnIdThatIsNoNumberIsRefused) {
    EXPECT_THROW(UpdateTimeAudit(*dm, "1 OR 1=1", true, false), DatabaseError);
    EXPECT_THROW(GetEmployeeName(*dm, ""), DatabaseError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit"), 0);
}

// The old password "  " trims to empty, which matches an employee who has none. The checks show
// the name matched regardless of letter case ("ann"), blanks around the typed password ignored,
// and the password's own case significant. level starts at slAdmin, so reading slNone proves it
// was overwritten.
TEST_F(DataFnsTest, PasswordsAreStoredAsHashesAndCheckedWithBlanksTrimmed) {
    const qint64 ann = addEmployee("Ann");
    EXPECT_TRUE(ChangePassword(*dm, QString::number(ann), "  ", " new secret "));
    EXPECT_EQ(dm->RowsAffected, 1);
    const QString stored = text("SELECT password FROM employees WHERE id=1");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains("secret"));

    SecurityLevels level = slAdmin;
    bool ok = false;
    EXPECT_TRUE(CheckPassword(*dm, "ann", "new secret", level, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(level, slNone);
    EXPECT_TRUE(CheckPassword(*dm, "Ann", " new secret  ", level, ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(CheckPassword(*dm, "Ann", "New Secret", level, ok));
    EXPECT_FALSE(ok);

    EXPECT_FALSE(ChangePassword(*dm, QString::number(ann), "wrong", "other"));
    EXPECT_EQ(text("SELECT password FROM employees WHERE id=1"), stored);
    EXPECT_FALSE(ChangePassword(*dm, "99", "", "other"));
}

// The wrong guess leaves the plain "plain " untouched. The right one, matched after trimming, sets
// slManager from "2" and replaces the text with a hash. The later check and ChangePassword then
// work against that hash.
TEST_F(DataFnsTest, APasswordTypedInAsTextIsAcceptedOnceAndThenHashed) {
    const qint64 ann = addEmployee("Ann");
    setPassword(ann, "plain ");
    setLevel(ann, "2");
    SecurityLevels level = slNone;
    bool ok = false;
    EXPECT_TRUE(CheckPassword(*dm, "Ann", "plainer", level, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(text("SELECT password FROM employees WHERE id=1"), "plain ");
    EXPECT_TRUE(CheckPassword(*dm, "Ann", " plain", level, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(level, slManager);
    EXPECT_TRUE(IsPasswordHash(text("SELECT password FROM employees WHERE id=1")));
    EXPECT_TRUE(CheckPassword(*dm, "Ann", "plain", level, ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ChangePassword(*dm, QString::number(ann), "plain", "next"));
}

// The one-time hash of a plain stored password is a write like any other: when the store refuses
// it, the log-in still succeeds and the plain value stays for the next time.
TEST_F(DataFnsTest, ALogInStandsWhenThePasswordHashCannotBeStored) {
    const qint64 ann = addEmployee("Ann");
    setPassword(ann, "plain");
    setLevel(ann, "3");
    // Aborts every update of the password column, so reading the row succeeds but writing the hash
    // fails.
    exec("CREATE TRIGGER refuse BEFORE UPDATE OF password ON employees BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SecurityLevels level = slNone;
    bool ok = false;
    EXPECT_TRUE(CheckPassword(*dm, "Ann", "plain", level, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(level, slAdmin);
    EXPECT_EQ(text("SELECT password FROM employees WHERE id=1"), "plain");
    // Even though the write failed, the shared qry1 is left closed for the next statement.
    EXPECT_FALSE(dm->qry1.Active());

    exec("DROP TRIGGER refuse");
    EXPECT_TRUE(CheckPassword(*dm, "Ann", "plain", level, ok));
    EXPECT_TRUE(IsPasswordHash(text("SELECT password FROM employees WHERE id=1")));
}

// Ann's password is never set and Bob's is the empty string. Both act as the empty password: "x"
// fails and a blanks-only entry succeeds.
TEST_F(DataFnsTest, AnEmptyOrMissingPasswordIsTheEmptyPassword) {
    const qint64 ann = addEmployee("Ann");
    const qint64 bob = addEmployee("Bob");
    setPassword(bob, "");
    for (const char* name : {"Ann", "Bob"}) {
        SCOPED_TRACE(name);
        SecurityLevels level = slAdmin;
        bool ok = false;
        EXPECT_TRUE(CheckPassword(*dm, name, "x", level, ok));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(CheckPassword(*dm, name, "  ", level, ok));
        EXPECT_TRUE(ok);
    }
    EXPECT_TRUE(ChangePassword(*dm, QString::number(ann), "", "a"));
}

TEST_F(DataFnsTest, SecurityLevelIsTheFirstNumberAndMustBeInRange) {
    struct LevelCase {
        QVariant stored;
        int expected;  // -1: refused
    };
    // "3 (admin)" gives 3 by its leading number; empty text and NULL both give 0; "4" and "-1" are
    // outside SecurityLevels and throw.
    const LevelCase cases[] = {{"3 (admin)", 3}, {"", 0}, {QVariant(), 0}, {"1", 1}, {"4", -1}, {"-1", -1}};
    const qint64 ann = addEmployee("Ann");
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        TQuery& q = dm->qry1;
        // password=NULL makes the empty typed password match, so each case reaches the level.
        q.SetSQL("UPDATE employees SET security_level=:L, password=NULL WHERE id=:Id");
        if (c.stored.isNull())
            q.SetNullParam("L");
        else
            q.SetParam("L", c.stored.toString());
        q.SetParam("Id", ann);
        q.ExecSQL();
        // Starting from 2 makes an untouched level visible after a refusal.
        SecurityLevels level = SecurityLevels(2);
        bool ok = false;
        if (c.expected < 0) {
            try {
                CheckPassword(*dm, "Ann", "", level, ok);
                ADD_FAILURE() << "no error";
            } catch (const AppError& error) {
                EXPECT_EQ(error.message(), "security_level value out of SecurityLevels range");
            }
            EXPECT_EQ(level, SecurityLevels(2));
        } else {
            EXPECT_TRUE(CheckPassword(*dm, "Ann", "", level, ok));
            EXPECT_EQ(level, SecurityLevels(c.expected));
        }
        // qry1 is closed after a success and after a thrown error alike.
        EXPECT_FALSE(dm->qry1.Active());
    }
}

// The quoted text is looked up as a name, not run as SQL, so nobody matches: false, ok cleared and
// level untouched.
TEST_F(DataFnsTest, CheckPasswordOfAnUnknownNameFindsNobody) {
    addEmployee("Ann");
    SecurityLevels level = slAdmin;
    bool ok = true;
    EXPECT_FALSE(CheckPassword(*dm, "x' OR '1'='1", "", level, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(level, slAdmin);
}

// items starts with a stale entry to show that the list is replaced, not appended to. Even when
// the specials are left out, the call inserts Administrator and Manager as ids 3 and 4. Once an
// employee named Administrator exists a second time, no third is added, and the list holds five
// rows.
TEST_F(DataFnsTest, EmployeeListsAddTheSpecialRowsWhenMissing) {
    addEmployee("Zoe");
    addEmployee("Ann");
    TNameList items{{"stale", 9}};
    GetEmployeeList(*dm, items, false);
    EXPECT_EQ(ById(items), (TNameList{{"Zoe", 1}, {"Ann", 2}}));
    EXPECT_EQ(text("SELECT group_concat(employee_name, ',') FROM employees WHERE id>2"), "Administrator,Manager");
    GetEmployeeList(*dm, items, true);
    EXPECT_EQ(ById(items), (TNameList{{"Zoe", 1}, {"Ann", 2}, {"Administrator", 3}, {"Manager", 4}}));
    addEmployee("Administrator");
    GetEmployeeList(*dm, items, true);
    EXPECT_EQ(items.size(), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE employee_name='Administrator'"), 2);
}

TEST_F(DataFnsTest, ResourceList) {
    addResource("Van");
    addResource("Boardroom");
    TNameList items;
    GetResourceList(*dm, items);
    EXPECT_EQ(ById(items), (TNameList{{"Van", 1}, {"Boardroom", 2}}));
}

// A 40-character user is stored cut to 30 characters. An exit sets last_out and a new start clears
// it again. An exit of an unknown user creates a row with no last_in, and an empty user name
// writes nothing.
TEST_F(DataFnsTest, StartAndExitRecordsOfTheOperatingSystemUser) {
    services.system().user = QString(40, 'u');
    RecordUserIn(*dm);
    const QString cut(30, 'u');
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE login_name='" + cut + "'"), 1);
    services.clock().now = services.clock().now.addSecs(600);
    RecordUserOut(*dm);
    EXPECT_DOUBLE_EQ(value("SELECT last_out FROM users WHERE login_name='" + cut + "'").toDouble(),
                     DateTimeToDays(services.clock().now));
    RecordUserIn(*dm);
    EXPECT_TRUE(value("SELECT last_out FROM users WHERE login_name='" + cut + "'").isNull());

    services.system().user = "newcomer";
    RecordUserOut(*dm);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE login_name='newcomer' AND last_in IS NULL"), 1);

    services.system().user = "";
    const qint64 before = count("SELECT COUNT(*) FROM users");
    RecordUserIn(*dm);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), before);
}

// The apostrophe in O'Brien must survive the lookup; unknown names and ids give an empty string;
// "TESTER" finds tester, showing the user match ignores letter case.
TEST_F(DataFnsTest, LookUpsGiveTheFirstValueOrNothing) {
    addEmployee("O'Brien");
    EXPECT_EQ(GetEmployeeID(*dm, "O'Brien"), "1");
    EXPECT_EQ(GetEmployeeID(*dm, "Nobody"), "");
    EXPECT_EQ(GetEmployeeName(*dm, "1"), "O'Brien");
    EXPECT_EQ(GetEmployeeName(*dm, "42"), "");
    EXPECT_EQ(GetUserID(*dm, "TESTER"), "1");
    EXPECT_EQ(GetUserID(*dm, "someone"), "");
}

// An empty id has no messages. The message counts only for its recipient 5, not the sender 6, and
// setting message_read clears it.
TEST_F(DataFnsTest, UnreadMessages) {
    EXPECT_FALSE(HasUnreadMessages(*dm, ""));
    exec("INSERT INTO messages (employee_to_id, employee_from_id, subject, message) VALUES (5, 6, 'a', 'b')");
    EXPECT_TRUE(HasUnreadMessages(*dm, "5"));
    EXPECT_FALSE(HasUnreadMessages(*dm, "6"));
    exec("UPDATE messages SET message_read=1");
    EXPECT_FALSE(HasUnreadMessages(*dm, "5"));
}

TEST(RoundHoursTest, HalvesGoToTheEvenNeighbour) {
    // Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4); values just off a half go to the
    // nearer whole number; -0.4 becomes 0.
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {0.5, 0},  {1.5, 2},          {2.4, 2},
                                               {2.6, 3}, {0, 0},   {-0.4, 0}, {2.4999999999, 2}, {3.5000000001, 4}};
    for (const auto& [hours, expected] : cases) {
        SCOPED_TRACE(hours);
        EXPECT_EQ(RoundHours(hours), expected);
    }
    // The text check catches a negative zero, which would print as "-0".
    EXPECT_EQ(QString::number(RoundHours(-0.4)), "0");
}

// Now is Wednesday 11 March, 18:00, with weeks starting Monday. Ann: today 2.5 rounds to 2; week 4
// + 2.5 = 6.5 rounds to 6; month 10 + 6.5 = 16.5 rounds to 16. February and the open interval are
// left out. Bob: 3.5 rounds to 4 for all three, because his row of the 12th is not today's. Cleo
// has no rows and shows zeros. The name is HTML-escaped.
TEST_F(DataFnsTest, HoursWorkedTotalsEveryEmployeeForDayWeekAndMonth) {
    ScopedLocale monday(QLocale(QLocale::German, QLocale::Germany));
    const qint64 ann = addEmployee("Ann");
    const qint64 bob = addEmployee("Bob <b>");
    addEmployee("Cleo");
    services.clock().now = at(11, 18);            // a Wednesday
    addInterval(ann, at(11, 9), at(11, 11, 30));  // 2.5 today
    addInterval(bob, at(11, 8), at(11, 11, 30));  // 3.5 today
    addInterval(bob, at(12, 0), at(12, 1));       // starts where today ends: tomorrow's
    addInterval(ann, at(9, 8), at(9, 12));        // Monday: this week
    addInterval(ann, at(8, 8), at(8, 18));        // Sunday: last week, this month
    addInterval(ann, at(11, 12), QDateTime());    // still open: nothing
    addInterval(ann, QDateTime(QDate(2026, 2, 28), QTime(9, 0)), QDateTime(QDate(2026, 2, 28), QTime(19, 0)));

    const QString rows = GetHoursWorked(*dm);
    EXPECT_EQ(rows,
              "<tr><td style=\"text-align: left;\">Ann</td><td>2</td><td>6</td><td>16</td></tr>\r\n"
              "<tr><td style=\"text-align: left;\">Bob &lt;b&gt;</td><td>4</td><td>4</td><td>4</td></tr>\r\n"
              "<tr><td style=\"text-align: left;\">Cleo</td><td>0</td><td>0</td><td>0</td></tr>\r\n");
    // The rows hold the rounded totals shown in the HTML, and hours away are left unset.
    ASSERT_EQ(dm->cdsTempHours.Rows().size(), 3);
    const TTempHours::Row& first = dm->cdsTempHours.Rows()[0];
    EXPECT_EQ(first.EmployeeName, "Ann");
    EXPECT_EQ(first.DayHoursWorked, 2.0);
    EXPECT_EQ(first.WeekHoursWorked, 6.0);
    EXPECT_EQ(first.MonthHoursWorked, 16.0);
    EXPECT_FALSE(first.DayHoursAway.has_value());
}

// The 10 hours of Sunday the 8th count toward this week when weeks start on Sunday (United
// States), and not when they start on Monday (Germany).
TEST_F(DataFnsTest, TheWeekStartsOnTheLocalesFirstDay) {
    const qint64 ann = addEmployee("Ann");
    services.clock().now = at(11, 18);
    addInterval(ann, at(8, 8), at(8, 18));  // Sunday
    {
        ScopedLocale sunday(QLocale(QLocale::English, QLocale::UnitedStates));
        GetHoursWorked(*dm);
        EXPECT_EQ(dm->cdsTempHours.Rows()[0].WeekHoursWorked, 10.0);
    }
    {
        ScopedLocale monday(QLocale(QLocale::German, QLocale::Germany));
        GetHoursWorked(*dm);
        EXPECT_EQ(dm->cdsTempHours.Rows()[0].WeekHoursWorked, 0.0);
    }
}

// On 31 December the month is 3 + 1 = 4 hours. Both January rows, one starting at the very first
// moment of January, and the December of the previous year are excluded.
TEST_F(DataFnsTest, DecemberRunsIntoJanuaryOfTheNextYear) {
    const qint64 ann = addEmployee("Ann");
    services.clock().now = QDateTime(QDate(2025, 12, 31), QTime(20, 0));
    addInterval(ann, QDateTime(QDate(2025, 12, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 1), QTime(3, 0)));
    addInterval(ann, QDateTime(QDate(2025, 12, 31), QTime(9, 0)), QDateTime(QDate(2025, 12, 31), QTime(10, 0)));
    addInterval(ann, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 1), QTime(5, 0)));
    addInterval(ann, QDateTime(QDate(2026, 1, 1), QTime(0, 1)), QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    addInterval(ann, QDateTime(QDate(2024, 12, 15), QTime(9, 0)), QDateTime(QDate(2024, 12, 15), QTime(17, 0)));
    GetHoursWorked(*dm);
    EXPECT_EQ(dm->cdsTempHours.Rows()[0].MonthHoursWorked, 4.0) << "January's first moment is January's";
}

// The new database holds just the two special employee rows, and they yield no HTML and no rows.
TEST_F(DataFnsTest, OnlyTheSpecialRowsGiveNoHours) {
    EXPECT_EQ(GetHoursWorked(*dm), "");
    EXPECT_EQ(dm->cdsTempHours.rowCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), 2);
}
