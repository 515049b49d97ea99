/*
 * Tests TQuery through the data module's qryReport over three employees, Ann, Bob and Cleo, with
 * ids 1 to 3. A query is set up with SetSQL and SetParam, then Open reads rows forward with Next
 * and Eof, or ExecSQL runs statements. Typed readers convert the current row and Close ends it.
 * The tests cover counting, conversions, parameter binding, multi-statement transactions and
 * column kinds.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/DayCount.h"

namespace {
class QueryTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        for (const char* name : {"Ann", "Bob", "Cleo"}) addEmployee(name);
    }
    // Each call returns the same qryReport object, so every step of a test works on one query.
    TQuery& q() { return dm->qryReport; }
};
}  // namespace

TEST_F(QueryTest, ReadsRowsForwardAndCountsThemWithoutLosingItsPlace) {
    q().SetSQL("SELECT id, employee_name FROM employees ORDER BY id");
    q().Open();
    EXPECT_FALSE(q().IsEmpty());
    q().Next();
    // Counting the rows does not move the cursor, which stays on Bob.
    EXPECT_EQ(q().RecordCount(), 3);
    EXPECT_EQ(q().AsString("EMPLOYEE_NAME"), "Bob");
    q().Next();
    q().Next();
    EXPECT_TRUE(q().Eof());
    q().First();
    EXPECT_EQ(q().AsInteger(0), 1);
    EXPECT_EQ(q().FieldNames(), (QStringList{"id", "employee_name"}));
    // Field names match regardless of case. An unknown name gives -1 from FieldIndex, but reading
    // it by name throws.
    EXPECT_EQ(q().FieldIndex("Employee_Name"), 1);
    EXPECT_EQ(q().FieldIndex("missing"), -1);
    EXPECT_THROW(q().AsString("missing"), AppError);
    q().Close();
    EXPECT_FALSE(q().Active());
}

TEST_F(QueryTest, AnEmptyResultIsEofAndHasNoCurrentRow) {
    q().SetSQL("SELECT id FROM employees WHERE id<0");
    q().Open();
    EXPECT_TRUE(q().Eof());
    EXPECT_TRUE(q().IsEmpty());
    EXPECT_EQ(q().RecordCount(), 0);
    EXPECT_THROW(q().AsInteger(0), AppError);
    q().Close();
}

TEST_F(QueryTest, ValuesConvertTheWayTheStoreHoldsThem) {
    exec("UPDATE employees SET security_level='3 admins', time_left=0.5, comment=NULL WHERE id=1");
    q().SetSQL("SELECT security_level, time_left, comment, id FROM employees WHERE id=1");
    q().Open();
    EXPECT_EQ(q().AsString(0), "3 admins");
    // AsInteger reads the leading number of "3 admins". The value 0.5 is half a day after
    // 1899-12-30, which is noon. NULL reads as "", 0 and an invalid date.
    EXPECT_EQ(q().AsInteger(0), 3);
    EXPECT_EQ(q().AsDateTime(1), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
    EXPECT_TRUE(q().IsNull(2));
    EXPECT_EQ(q().AsString(2), "");
    EXPECT_EQ(q().AsInteger(2), 0);
    EXPECT_FALSE(q().AsDateTime(2).isValid());
    EXPECT_EQ(q().AsString(3), "1");
    EXPECT_EQ(q().Value(3), QVariant(qint64(1)));
    q().Close();
}

TEST_F(QueryTest, ParametersBindValuesAndAMissingOneIsAnError) {
    q().SetSQL("SELECT COUNT(*) FROM employees WHERE employee_name=:Name OR id=:Id");
    // The text is bound as a value, so it matches no name and the table survives. "id" without a
    // colon still binds ":Id".
    q().SetParam(":Name", "Robert'); DROP TABLE employees; --");
    q().SetParam("id", 2);
    q().Open();
    EXPECT_EQ(q().AsInteger(0), 1);
    q().SetSQL("SELECT COUNT(*) FROM employees WHERE employee_name=:Name");
    // After a new SetSQL the earlier parameters no longer apply, so ":Name" is missing and Open
    // throws.
    EXPECT_THROW(q().Open(), DatabaseError);
    EXPECT_FALSE(q().Active());
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees").toLongLong(), 3);
}

TEST_F(QueryTest, SeveralStatementsRunTogetherOrNotAtAll) {
    q().SetSQL("UPDATE employees SET comment='a'; UPDATE employees SET comment='b' WHERE id=1;");
    // The first statement changes 3 rows and the second changes 1, which gives 4.
    EXPECT_EQ(q().ExecSQL(), 4);
    q().SetSQL("UPDATE employees SET comment='c'; UPDATE nowhere SET x=1");
    // The second statement fails, so the first is rolled back and every comment stays "a".
    EXPECT_THROW(q().ExecSQL(), DatabaseError);
    EXPECT_EQ(value("SELECT comment FROM employees WHERE id=2").toString(), "a");
    q().SetSQL("SELECT 1; SELECT 2");
    // Open accepts only a single statement.
    EXPECT_THROW(q().Open(), DatabaseError);
}

TEST_F(QueryTest, ReportsTheKindOfEachColumn) {
    struct KindCase {
        const char* column;
        ColumnKind kind;
    };
    const KindCase cases[] = {{"id", ColumnKind::AutoIncrement},   {"employee_to_id", ColumnKind::Integer},
                              {"subject", ColumnKind::WideText},   {"message", ColumnKind::WideMemo},
                              {"time_sent", ColumnKind::DateTime}, {"message_read", ColumnKind::Boolean}};
    q().SetSQL("SELECT * FROM messages");
    q().Open();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(q().FieldKind(q().FieldIndex(c.column)), c.kind);
    }
    q().SetSQL("SELECT time_back, date_back, security_level FROM employees");
    q().Open();
    EXPECT_EQ(q().FieldKind(0), ColumnKind::Time);
    EXPECT_EQ(q().FieldKind(1), ColumnKind::Date);
    EXPECT_EQ(q().FieldKind(2), ColumnKind::Integer);
    q().SetSQL("SELECT COUNT(*) FROM employees");
    q().Open();
    // A computed column has no table column behind it, so its kind is Unknown.
    EXPECT_EQ(q().FieldKind(0), ColumnKind::Unknown);
    q().Close();
}

TEST_F(QueryTest, WallClockValuesReadAsStored) {
    // Ten decimals keep the time of day in the stored day count. date_back is stored as ISO text
    // instead, and AsWallClock reads both forms.
    exec("UPDATE employees SET time_left=" + QString::number(DateToDays(QDate(2026, 3, 29)) + TimeToDays(QTime(2, 30)), 'f', 10) +
         ", date_back='2026-03-10T17:45:00', comment=NULL WHERE id=1");
    q().SetSQL("SELECT time_left, date_back, comment FROM employees WHERE id=1");
    q().Open();
    const QDateTime number = q().AsWallClock(0);
    const QDateTime text = q().AsWallClock(1);
    EXPECT_EQ(number.date(), QDate(2026, 3, 29));
    EXPECT_EQ(number.time(), QTime(2, 30));
    EXPECT_EQ(text.date(), QDate(2026, 3, 10));
    EXPECT_EQ(text.time(), QTime(17, 45));
    EXPECT_FALSE(q().AsWallClock(2).isValid());
    q().Close();
}
