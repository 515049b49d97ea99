/*
 * Checks TranslateToSqlite, which rewrites the dialect the program writes into what SQLite reads,
 * and FormatDayCount, which renders a day count with a pattern. It then runs each dialect point
 * against a real database file through the DataTest fixture. SetUp adds three employees, and each
 * test checks results, row counts or errors through dm and its queries.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/SqlDialect.h"

namespace {
struct Translation {
    const char* given;
    const char* expected;
};

// DELETE * loses its star. TOP n is removed and LIMIT n goes at the end of its own statement or
// subquery, before a trailing semicolon or comment. Double-quoted text becomes single-quoted, with
// inner ' doubled and "" undone. TOP n PERCENT, bracketed names and anything inside single quotes
// or comments stay as written.
const Translation Translations[] = {
    {"DELETE * FROM employees", "DELETE FROM employees"},
    {"delete  *  from time_audit where id=1", "delete  from time_audit where id=1"},
    {"SELECT * FROM employees", "SELECT * FROM employees"},
    {"select top 1 * from time_audit", "select * from time_audit LIMIT 1"},
    {"select top 1 distinct a from t", "select distinct a from t LIMIT 1"},
    {"SELECT DISTINCT TOP 5 a FROM t ORDER BY a", "SELECT DISTINCT a FROM t ORDER BY a LIMIT 5"},
    {"select a from t where id in (select top 2 id from t order by id) order by a",
     "select a from t where id in (select id from t order by id LIMIT 2) order by a"},
    {"select top 1 a from t;  ", "select a from t LIMIT 1;  "},
    {"select top 1 a from t -- newest first", "select a from t LIMIT 1 -- newest first"},
    {"select top 10 percent a from t", "select top 10 percent a from t"},
    {"select [top] from t", "select [top] from t"},
    {"SELECT Format([time_in],\"yyyy-mm-dd\") FROM t", "SELECT Format([time_in],'yyyy-mm-dd') FROM t"},
    {"select \"it's\"", "select 'it''s'"},
    {"select \"say \"\"hi\"\"\"", "select 'say \"hi\"'"},
    {"select 'DELETE * FROM x', 'select top 1 a' from t", "select 'DELETE * FROM x', 'select top 1 a' from t"},
    {"select a from t where b = ':x \"y\"' /* \"z\" */", "select a from t where b = ':x \"y\"' /* \"z\" */"},
};
}  // namespace

TEST(SqlDialectTest, TranslatesOnlyWhatSqliteReadsDifferently) {
    for (const Translation& t : Translations) {
        SCOPED_TRACE(t.given);
        EXPECT_EQ(TranslateToSqlite(QString::fromUtf8(t.given)), QString::fromUtf8(t.expected));
    }
}

TEST(SqlDialectTest, FormatRendersDayCountsWithThePattern) {
    const double when = DateTimeToDays(QDateTime(QDate(2020, 5, 1), QTime(7, 5, 9)));
    EXPECT_EQ(FormatDayCount(when, "yyyy-mm-dd"), "2020-05-01");
    EXPECT_EQ(FormatDayCount(when, "dd/mm/yy hh:nn:ss"), "01/05/20 07:05:09");
    EXPECT_EQ(FormatDayCount(when, "h:mm"), "7:05");  // m right after an hour means minutes
    // mmm gives the month's name, and d gives the day without a leading zero.
    EXPECT_EQ(FormatDayCount(when, "d mmm yyyy"), "1 May 2020");
}

// Each point of the dialect the program writes, against a real database file.
class DialectOnFileTest : public DataTest {
protected:
    // The employees are inserted in this order, so they get the ids 1, 2 and 3 that the later
    // tests expect. Ann Baker's NULL comment feeds the NULL test, and the manager's 'a-a-a' feeds
    // the REPLACE test.
    void SetUp() override {
        DataTest::SetUp();
        exec("INSERT INTO employees (employee_name, comment) VALUES ('Manager', 'a-a-a')");
        exec("INSERT INTO employees (employee_name, comment) VALUES ('Ann Baker', NULL)");
        exec("INSERT INTO employees (employee_name, comment) VALUES ('O''Brien', 'x')");
    }
    // Reads the first column of the first row as an integer; it is used for both counts and ids.
    qint64 count(const QString& sql) { return value(sql).toLongLong(); }
};

TEST_F(DialectOnFileTest, DeleteStarFromDeletesEveryRow) {
    ASSERT_TRUE(dm->ExecuteQuery("DELETE * FROM employees"));
    // The translated statement removes all three rows added in SetUp.
    EXPECT_EQ(dm->RowsAffected, 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees"), 0);
}

TEST_F(DialectOnFileTest, QuotedConstantsNumbersAndNull) {
    EXPECT_EQ(count("SELECT id FROM employees WHERE employee_name='O''Brien'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE comment IS NULL AND id=2"), 1);
    EXPECT_EQ(value("SELECT employee_name FROM employees WHERE id=3").toString(), "O'Brien");
}

TEST_F(DialectOnFileTest, BracketedColumnNames) {
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET [password] = 'secret' WHERE [employee_name]='Ann Baker'"));
    EXPECT_EQ(value("SELECT [password] FROM [employees] WHERE id=2").toString(), "secret");
}

TEST_F(DialectOnFileTest, NamedDateTimeParametersRoundTrip) {
    const QDateTime in(QDate(2020, 5, 1), QTime(8, 30, 15));
    // The named parameter is bound as a date-time and must match the stored time_in to the second.
    // The values are then read back both by column name and by column index.
    addInterval(2, in, in.addSecs(3600));
    TQuery& q = dm->qry1;
    q.SetSQL("SELECT time_in, time_out FROM time_audit WHERE time_in = :TimeIn");
    q.SetDateTimeParam("TimeIn", in);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsDateTime("time_in"), in);
    EXPECT_EQ(q.AsDateTime(1), in.addSecs(3600));
    q.Close();
}

TEST_F(DialectOnFileTest, DateArithmeticGivesHoursAndAnEmptySumReadsAsZero) {
    addInterval(2, QDateTime(QDate(2020, 5, 1), QTime(9, 0)), QDateTime(QDate(2020, 5, 1), QTime(11, 30)));
    TQuery& q = dm->qry1;
    // Subtracting two day counts gives days, and times 24 gives hours: 9:00 to 11:30 is 2.5.
    q.SetSQL("SELECT SUM((time_out-time_in)*24) AS Hours FROM time_audit WHERE employee_id=2");
    q.Open();
    EXPECT_NEAR(q.AsFloat("Hours"), 2.5, 1e-9);
    q.SetSQL("SELECT SUM((time_out-time_in)*24) AS Hours FROM time_audit WHERE employee_id=3");
    q.Open();
    // Employee 3 has no intervals, so SUM gives NULL, and AsFloat reads that NULL as 0.
    EXPECT_TRUE(q.IsNull("Hours"));
    EXPECT_EQ(q.AsFloat("Hours"), 0.0);
    q.Close();
}

TEST_F(DialectOnFileTest, BetweenIncludesBothEnds) {
    const QDateTime from(QDate(2020, 5, 1), QTime(0, 0));
    const QDateTime to(QDate(2020, 5, 2), QTime(0, 0));
    addInterval(2, from, from);
    addInterval(2, to, to);
    // One millisecond past the upper bound is excluded, so the count is 2.
    addInterval(2, to.addMSecs(1), to.addMSecs(1));
    TQuery& q = dm->qry1;
    q.SetSQL("SELECT COUNT(*) FROM time_audit WHERE employee_id=2 AND time_in BETWEEN :Date1 AND :Date2");
    q.SetDateTimeParam("Date1", from);
    q.SetDateTimeParam("Date2", to);
    q.Open();
    EXPECT_EQ(q.AsInteger(0), 2);
    q.Close();
}

TEST_F(DialectOnFileTest, AndBindsMoreTightlyThanOr) {
    // This reads as id=1 OR (id=2 AND name='nobody'), so only the manager matches; the bracketed
    // form below matches two rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE id=1 OR id=2 AND employee_name='nobody'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE (id=1 OR id=2) AND employee_name<>'nobody'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM employees WHERE id>1 AND id<3"), 1);
}

TEST_F(DialectOnFileTest, FormatOfADateColumnComparesAsText) {
    // These rows sit at the month's edges and have an empty out time. Only 2020-05-01 00:00 and
    // 2020-05-31 23:59 fall in the text range, and no employee 7 was inserted, so the count is 2.
    addInterval(1, QDateTime(QDate(2020, 4, 30), QTime(23, 59)), {});
    addInterval(1, QDateTime(QDate(2020, 5, 1), QTime(0, 0)), {});
    addInterval(1, QDateTime(QDate(2020, 5, 31), QTime(23, 59)), {});
    addInterval(1, QDateTime(QDate(2020, 6, 1), QTime(0, 0)), {});
    EXPECT_EQ(count("select count(*) from time_audit where Format([time_in],\"yyyy-mm-dd\") BETWEEN '2020-05-01' "
                    "AND '2020-05-31' AND ((employee_id=1) OR (employee_id=7))"),
              2);
    // Row 2 is the second interval added, 2020-05-01 00:00.
    EXPECT_EQ(value("select Format([time_in],\"yyyy-mm-dd\") from time_audit where id=2").toString(), "2020-05-01");
}

TEST_F(DialectOnFileTest, SelectTopKeepsTheFirstRows) {
    TQuery& q = dm->qry1;
    // TOP becomes LIMIT, so one row comes back: the one with the highest id, O'Brien.
    q.SetSQL("select top 1 * from employees order by id desc");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.AsString("employee_name"), "O'Brien");
    q.Close();
}

TEST_F(DialectOnFileTest, ReplaceChangesEveryOccurrenceAndReportsRows) {
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET comment=REPLACE(comment,'a','bb')"));
    // All three rows count as affected, the NULL comment included, and every a in 'a-a-a' is
    // replaced, giving 'bb-bb-bb'.
    EXPECT_EQ(dm->RowsAffected, 3);
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=1").toString(), "bb-bb-bb");
}

TEST_F(DialectOnFileTest, RowsAffectedCountsChangedRowsOnly) {
    // Only ids 2 and 3 match the first update; the second update matches no row and reports 0.
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET checked_in=1 WHERE id>=2"));
    EXPECT_EQ(dm->RowsAffected, 2);
    ASSERT_TRUE(dm->ExecuteQuery("UPDATE employees SET checked_in=1 WHERE id=99"));
    EXPECT_EQ(dm->RowsAffected, 0);
}

TEST_F(DialectOnFileTest, LetterCaseIsIgnoredInNamesKeywordsAndTextComparisons) {
    // 'manager' equals 'Manager', and the upper-case table and column names still resolve.
    EXPECT_EQ(count("select count(*) from employees where employee_name = 'manager'"), 1);
    EXPECT_EQ(count("select count(*) from EMPLOYEES where EMPLOYEE_NAME <> 'MANAGER'"), 2);
    // Compared without case, the range 'ann' to 'ANN BAKER' holds Ann Baker but neither the
    // manager nor O'Brien.
    EXPECT_EQ(count("select count(*) from employees where employee_name between 'ann' and 'ANN BAKER'"), 1);
    ASSERT_TRUE(dm->ExecuteQuery("INSERT INTO Users (login_name) VALUES ('Tester')"));
    EXPECT_EQ(count("SELECT id from users Where (login_name = 'TESTER')"), 1);
}

TEST_F(DialectOnFileTest, ARefusedStatementCarriesTheStoresText) {
    TQuery& q = dm->qry1;
    q.SetSQL("SELECT nonsense FROM nowhere");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        // The error carries the store's own message twice: as its text and as its single entry.
        EXPECT_EQ(error.message(), "no such table: nowhere");
        ASSERT_EQ(error.errors().size(), 1);
        EXPECT_EQ(error.errors()[0].description, "no such table: nowhere");
    }
    // A failed Open leaves the query closed. ExecuteQuery reports failure by returning false and
    // keeps the errors in LastErrors instead of throwing.
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(dm->ExecuteQuery("UPDATE nowhere SET a=1"));
    ASSERT_EQ(dm->LastErrors.size(), 1);
    EXPECT_EQ(dm->LastErrors[0].description, "no such table: nowhere");
}
