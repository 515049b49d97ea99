/*
 * Checks the readable date and time patterns for five locales against fixed strings, then checks
 * that NumericDateFormat turns month names in a pattern into month numbers.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include "util/ReadableDates.h"

// Locales are QLocale objects built from Qt's own data, so no system locale needs to be installed.
TEST(ReadableDatesTest, DatesAndTimesOfDayReadInTheLocaleOrInIso8601) {
    // The time has nonzero minutes and seconds, so the plain time pattern and the pattern with
    // seconds give different text, 14:05 against 14:05:37.
    const QDateTime afternoon(QDate(2026, 12, 13), QTime(14, 5, 37));
    // Exactly midnight: the expected strings show ReadableDateTime printing only the date then,
    // for example "2026-09-15" in the C locale, with no time.
    const QDateTime midnight(QDate(2026, 9, 15), QTime(0, 0));
    const struct {
        QLocale locale;
        const char* date;
        const char* time;
        const char* timeWithSeconds;
        const char* dateTime;
        const char* midnightDateTime;
    } cases[] = {
        {QLocale::c(), "2026-12-13", "14:05", "14:05:37", "2026-12-13 14:05", "2026-09-15"},
        {QLocale(QLocale::German, QLocale::Germany), "13.12.26", "14:05", "14:05:37", "13.12.26 14:05", "15.09.26"},
        {QLocale(QLocale::French, QLocale::France), "13/12/2026", "14:05", "14:05:37", "13/12/2026 14:05",
         "15/09/2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "13/12/2026", "14:05", "14:05:37", "13/12/2026 14:05",
         "15/09/2026"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/13/26", "2:05 PM", "2:05:37 PM", "12/13/26 2:05 PM",
         "9/15/26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The three format functions return patterns rather than text, so each is applied with the
        // same locale it was built from.
        EXPECT_EQ(c.locale.toString(afternoon.date(), ReadableDateFormat(c.locale)), QString::fromUtf8(c.date));
        EXPECT_EQ(c.locale.toString(afternoon.time(), ReadableTimeFormat(c.locale)), QString::fromUtf8(c.time));
        EXPECT_EQ(c.locale.toString(afternoon.time(), ReadableTimeWithSecondsFormat(c.locale)),
                  QString::fromUtf8(c.timeWithSeconds));
        EXPECT_EQ(ReadableDateTime(afternoon, c.locale), QString::fromUtf8(c.dateTime));
        EXPECT_EQ(ReadableDateTime(midnight, c.locale), QString::fromUtf8(c.midnightDateTime));
    }
}

TEST(ReadableDatesTest, MonthNamesInShortDatesBecomeNumbers) {
    // Both MMM and MMMM become MM, while a pattern that is already numeric, like dd.MM.yy, comes
    // back unchanged.
    EXPECT_EQ(NumericDateFormat("d MMM yyyy"), "d MM yyyy");
    EXPECT_EQ(NumericDateFormat("MMMM d, yyyy"), "MM d, yyyy");
    EXPECT_EQ(NumericDateFormat("dd.MM.yy"), "dd.MM.yy");
}
