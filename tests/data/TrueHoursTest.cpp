#include <gtest/gtest.h>

#include <QLocale>

#include "DataFixture.h"
#include "ScopedTimeZone.h"
#include "data/DataFns.h"
#include "data/DayCount.h"

// Hours are the time that really passed: stored times are the office's wall-clock times, read in the
// workstation's time zone; a person's overlapping intervals count once, one that ends before it
// starts counts nothing, and a period runs from its start to just before the next one.
namespace {

class TrueHoursTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // weeks start on Monday
        m_dateFormat = TConfig::ShortDateFormat();
        TConfig::SetShortDateFormat("dd/MM/yyyy");
    }
    void TearDown() override {
        TConfig::SetShortDateFormat(m_dateFormat);
        QLocale::setDefault(QLocale::c());
        DataTest::TearDown();
    }
    static QDateTime at(const QDate& day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute)); }
    // The SQL function the report templates use, on the data module's own connection.
    QVariant elapsedHours(const QDateTime& in, const QDateTime& out) {
        TQuery& q = dm->qry1;
        q.SetSQL("SELECT ElapsedHours(:TimeIn, :TimeOut)");
        q.SetDateTimeParam("TimeIn", in);
        q.SetDateTimeParam("TimeOut", out);
        q.Open();
        const QVariant result = q.Value(0);
        q.Close();
        return result;
    }
    const TTempHours::Row& hoursOf(int row) { return dm->cdsTempHours.Rows().at(row); }

private:
    QString m_dateFormat;
};

struct ClockChangeCase {
    const char* zone;
    QDate day;
    int inHour, inMinute, outHour, outMinute;
    double hours;
};

const ClockChangeCase kClockChanges[] = {
    {"Europe/Berlin", QDate(2026, 3, 29), 1, 30, 3, 30, 1.0},    // clocks go forward at 02:00
    {"Europe/Berlin", QDate(2026, 10, 25), 1, 0, 5, 0, 5.0},     // clocks go back at 03:00
    {"Europe/Berlin", QDate(2026, 3, 11), 9, 0, 17, 30, 8.5},    // an ordinary day
    {"America/New_York", QDate(2026, 3, 8), 1, 30, 3, 30, 1.0},  // that zone's own change
    {"America/New_York", QDate(2026, 3, 29), 1, 30, 3, 30, 2.0},
    {"Asia/Tokyo", QDate(2026, 3, 29), 1, 30, 3, 30, 2.0},  // no changes at all
    {"Asia/Tokyo", QDate(2026, 10, 25), 1, 0, 5, 0, 4.0},
};

}  // namespace

TEST_F(TrueHoursTest, HoursAcrossAClockChangeAreTheHoursThatPassed) {
    const qint64 ann = addEmployee("Ann");
    for (const ClockChangeCase& c : kClockChanges) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        const ScopedTimeZone zone(c.zone);
        exec("DELETE FROM time_audit");
        const QDateTime in = at(c.day, c.inHour, c.inMinute), out = at(c.day, c.outHour, c.outMinute);
        addInterval(ann, in, out);
        services.clock().now = at(c.day, 12);

        EXPECT_DOUBLE_EQ(elapsedHours(in, out).toDouble(), c.hours);
        GetHoursWorked(*dm);
        ASSERT_EQ(dm->cdsTempHours.Rows().size(), 1);
        EXPECT_EQ(hoursOf(0).DayHoursWorked, RoundHours(c.hours));
        EXPECT_EQ(hoursOf(0).WeekHoursWorked, RoundHours(c.hours));
        EXPECT_EQ(hoursOf(0).MonthHoursWorked, RoundHours(c.hours));
    }
}

TEST_F(TrueHoursTest, TheSqlFunctionGivesNothingForAnOpenIntervalAndNeverANegativeSpan) {
    const ScopedTimeZone zone("Europe/Berlin");
    const QDate day(2026, 3, 11);
    EXPECT_TRUE(elapsedHours(at(day, 9), QDateTime()).isNull());
    EXPECT_TRUE(elapsedHours(QDateTime(), at(day, 9)).isNull());
    EXPECT_DOUBLE_EQ(elapsedHours(at(day, 10), at(day, 8)).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(elapsedHours(at(day, 22), at(day.addDays(1), 6)).toDouble(), 8.0);
}

TEST_F(TrueHoursTest, OverlapsCountOnceAndBackwardIntervalsCountNothing) {
    const ScopedTimeZone zone("Europe/Berlin");
    const QDate today(2026, 3, 11), tomorrow(2026, 3, 12);  // a Wednesday
    services.clock().now = at(today, 18);
    const qint64 ann = addEmployee("Ann"), bob = addEmployee("Bob"), cleo = addEmployee("Cleo"),
                 dora = addEmployee("Dora");
    addInterval(ann, at(today, 9), at(today, 12));
    addInterval(ann, at(today, 10), at(today, 13));  // 4 hours of presence, not 6
    addInterval(bob, at(today, 10), at(today, 8));   // ends before it starts
    addInterval(bob, at(today, 13), at(today, 16));
    addInterval(cleo, at(tomorrow, 0), at(tomorrow, 2));  // tomorrow's, though it starts where today ends
    addInterval(dora, at(today, 8), at(today, 17));
    addInterval(dora, at(today, 9), at(today, 10));   // inside the other
    addInterval(dora, at(today, 17), at(today, 18));  // right after it: no overlap

    const QString rows = GetHoursWorked(*dm);
    struct Expected {
        double day, week, month;
    };
    const Expected expected[] = {{4, 4, 4}, {3, 3, 3}, {0, 2, 2}, {10, 10, 10}};
    ASSERT_EQ(dm->cdsTempHours.Rows().size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(hoursOf(i).EmployeeName.toStdString());
        EXPECT_EQ(hoursOf(i).DayHoursWorked, expected[i].day);
        EXPECT_EQ(hoursOf(i).WeekHoursWorked, expected[i].week);
        EXPECT_EQ(hoursOf(i).MonthHoursWorked, expected[i].month);
    }

    const QStringList lines = rows.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              "<tr class=\"check\"><td style=\"text-align: left;\">Ann<br><small>Intervals to check: 11/03/2026 "
              "09:00–12:00 overlaps 11/03/2026 10:00–13:00</small></td><td>4</td><td>4</td><td>4</td></tr>");
    EXPECT_EQ(lines[1],
              "<tr class=\"check\"><td style=\"text-align: left;\">Bob<br><small>Intervals to check: 11/03/2026 "
              "10:00–08:00 ends before it starts</small></td><td>3</td><td>3</td><td>3</td></tr>");
    EXPECT_EQ(lines[2], "<tr><td style=\"text-align: left;\">Cleo</td><td>0</td><td>2</td><td>2</td></tr>");
    EXPECT_TRUE(lines[3].contains("11/03/2026 08:00–17:00 overlaps 11/03/2026 09:00–10:00")) << lines[3].toStdString();
    EXPECT_FALSE(lines[3].contains("17:00–18:00")) << "intervals that only touch do not overlap";
}

TEST_F(TrueHoursTest, PeriodsIncludeTheirStartAndEndBeforeTheNextOne) {
    const ScopedTimeZone zone("Europe/Berlin");
    const qint64 ann = addEmployee("Ann");
    services.clock().now = at(QDate(2026, 3, 31), 18);                         // a Tuesday
    addInterval(ann, at(QDate(2026, 3, 30), 0), at(QDate(2026, 3, 30), 1));    // Monday 00:00: this week
    addInterval(ann, at(QDate(2026, 3, 1), 0), at(QDate(2026, 3, 1), 2));      // first of the month
    addInterval(ann, at(QDate(2026, 4, 1), 0), at(QDate(2026, 4, 1), 4));      // next month, next day
    addInterval(ann, at(QDate(2026, 4, 6), 0), at(QDate(2026, 4, 6), 8));      // next week
    addInterval(ann, at(QDate(2026, 3, 31), 21), at(QDate(2026, 3, 31), 23));  // today
    GetHoursWorked(*dm);
    EXPECT_EQ(hoursOf(0).DayHoursWorked, 2.0);
    EXPECT_EQ(hoursOf(0).WeekHoursWorked, 7.0);
    EXPECT_EQ(hoursOf(0).MonthHoursWorked, 5.0);
}
