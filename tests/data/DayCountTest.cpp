/*
 * Checks the conversion between QDateTime and a floating day count, in both directions and at the
 * calendar's edges and beyond. The whole part counts days from 1899-12-30 and the fraction is the
 * share of the day.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/DayCount.h"
#include "data/SqlDialect.h"

namespace {
struct DayCase {
    QDateTime when;
    double days;
};

// Day 0 is 1899-12-30 00:00, and 6:00 adds 0.25. Before the epoch the fraction also moves away
// from zero, so 1899-12-29 06:00 is -1 - 0.25 = -1.25, not -0.75.
const DayCase DayCases[] = {
    {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},       {QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 1.0},
    {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},      {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    {QDateTime(QDate(1900, 1, 1), QTime(18, 0)), 2.75},       {QDateTime(QDate(2026, 3, 11), QTime(0, 0)), 46092.0},
    {QDateTime(QDate(2026, 3, 11), QTime(12, 0)), 46092.5},   {QDateTime(QDate(1, 1, 1), QTime(0, 0)), -693593.0},
    {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 2958465.0},
};
}  // namespace

TEST(DayCountTest, ConvertsBothWaysAtTheEdges) {
    for (const DayCase& c : DayCases) {
        SCOPED_TRACE(c.when.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.when), c.days);
        // Exact equality on the way back shows that no millisecond is lost.
        EXPECT_EQ(DaysToDateTime(c.days), c.when);
    }
}

TEST(DayCountTest, DateAloneHasNoFractionAndTimeAloneNoDays) {
    EXPECT_DOUBLE_EQ(DateToDays(QDate(2026, 3, 11)), 46092.0);
    EXPECT_DOUBLE_EQ(TimeToDays(QTime(18, 0)), 0.75);
    EXPECT_EQ(DaysToTime(0.75), QTime(18, 0));
    // The date drops the fraction rather than rounding it, so .999 stays on 2026-03-11.
    EXPECT_EQ(DaysToDate(46092.999), QDate(2026, 3, 11));
    // NoDateDays() is the count of 0001-01-01.
    EXPECT_DOUBLE_EQ(NoDateDays(), -693593.0);
    EXPECT_EQ(DaysToDate(NoDateDays()), QDate(1, 1, 1));
}

TEST(DayCountTest, KeepsMillisecondsAndRoundsTheLastOneUpToMidnight) {
    const QDateTime lastMoment(QDate(2026, 3, 11), QTime(23, 59, 59, 999));
    EXPECT_EQ(DaysToDateTime(DateTimeToDays(lastMoment)), lastMoment);
    // A fraction a hair below a whole day is the next midnight, not 24:00 of the same day.
    EXPECT_EQ(DaysToDateTime(46092.9999999999), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    // -1.9999999999 rounds to -2, so the negative side likewise lands on midnight of 1899-12-28.
    EXPECT_EQ(DaysToDateTime(-1.9999999999), QDateTime(QDate(1899, 12, 28), QTime(0, 0)));
}

TEST(DayCountTest, DifferenceTimes24IsHours) {
    const QDateTime in(QDate(2026, 3, 11), QTime(9, 0));
    const QDateTime out(QDate(2026, 3, 11), QTime(11, 30));
    EXPECT_NEAR((DateTimeToDays(out) - DateTimeToDays(in)) * 24, 2.5, 1e-9);
}

// A count read from a damaged or foreign file can be any double; cutting -1e19 to whole days
// overflowed (the SQL function Format() met it first).
TEST(DayCountTest, CountsBeyondAnyCalendarAreNoDate) {
    // -4.1e8 fails while 3.9e8 below converts, so the valid range ends between them. NaN and
    // infinity fail too, and FormatDayCount gives each of them the same text as NaN.
    for (double days : {-1e19, 1e19, 1e300, -4.1e8, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(days);
        EXPECT_FALSE(DaysToDateTime(days).isValid());
        EXPECT_FALSE(DaysToDate(days).isValid());
        EXPECT_FALSE(DaysToTime(days).isValid());
        EXPECT_EQ(FormatDayCount(days, "yyyy-mm-dd"), FormatDayCount(std::nan(""), "yyyy-mm-dd"));
    }
    EXPECT_EQ(DaysToDate(3.9e8), DayCountEpoch().addDays(390000000));
}
