/*
 * Checks the Conversions helpers: first-integer extraction, ISO dates, 24-hour times, month and
 * week bounds, locale-dependent and dot-only floats, and HTML escaping. ScopedLocale pins the
 * default locale during locale-dependent checks and restores it afterwards, because StartOfWeek,
 * Is24HourClock and TextToFloatOrZero read the default locale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "util/Conversions.h"
#include "util/Errors.h"

namespace {
// Sets the default locale for one test and puts the previous one back.
class ScopedLocale {
public:
    // m_saved is built before the body changes the default, so it holds the locale to restore.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// German uses a decimal comma, Monday-first weeks and a 24-hour clock. American English uses a
// dot, Sunday-first weeks and a 12-hour clock.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale AmericanEnglish(QLocale::English, QLocale::UnitedStates);
}  // namespace

// The first run of digits is taken. A minus counts only directly before the digits: "x-7y" gives
// -7, but "- 5" gives 5. Text without digits gives 0, and so does "-0".
TEST(ConversionsTest, ExtractIntegerReadsTheFirstIntegerInTheText) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"12 minutes", 12}, {"x-7y", -7}, {"- 5", 5},   {"no digits here", 0}, {"", 0},      {"-", 0},
        {"value:", 0},      {"5-3", 5},   {"  42", 42}, {"a1b2", 1},           {"--3", 0},   {"after -", 0},
        {"-0", 0},          {"007", 7},   {"-12", -12}, {"15 - 20", 15},       {"x - y", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExtractInteger(c.text), c.expected);
    }
}

TEST(ConversionsTest, ExtractIntegerRefusesANumberTooLargeForAnInteger) {
    // A value beyond int range throws instead of wrapping.
    EXPECT_THROW(ExtractInteger("room 99999999999"), ConversionError);
}

TEST(ConversionsTest, DatesTravelAsIsoTextBothWays) {
    EXPECT_EQ(DateToISO(QDate(2026, 3, 9)), "2026-03-09");
    EXPECT_EQ(DateToISO(QDate(1999, 12, 31)), "1999-12-31");
    EXPECT_EQ(ISOToDate("2026-03-09"), QDate(2026, 3, 9));
    // A one-digit month is accepted, and year 1 survives a round trip.
    EXPECT_EQ(ISOToDate("2024-2-29"), QDate(2024, 2, 29));
    EXPECT_EQ(ISOToDate(DateToISO(QDate(1, 1, 1))), QDate(1, 1, 1));
}

TEST(ConversionsTest, IsoToDateRefusesWhatIsNoIsoDate) {
    // Refuses impossible days (30 February, and 29 February in the non-leap 2023), other
    // separators, a missing day, a time suffix and a two-digit year.
    for (const char* text : {"", "2026-02-30", "2023-02-29", "09.03.2026", "2026/03/09", "2026-03", "abcd-ef-gh",
                             "2026-03-09 10:00", "26-03-09"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ISOToDate(text), ConversionError);
    }
}

TEST(ConversionsTest, TimeToTextUsesTheTwentyFourHourClockWhateverTheLocale) {
    // A 12-hour locale is set, yet the output stays zero-padded HH:mm:ss.
    ScopedLocale locale(AmericanEnglish);
    EXPECT_EQ(TimeToText(QTime(7, 5, 3)), "07:05:03");
    EXPECT_EQ(TimeToText(QTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(TimeToText(QTime(0, 0)), "00:00:00");
}

TEST(ConversionsTest, TextToTimeReadsHoursMinutesAndOptionalSeconds) {
    const struct {
        const char* text;
        QTime expected;
    } cases[] = {
        {"", QTime(0, 0)},        {"7:30", QTime(7, 30)}, {"07:30:15", QTime(7, 30, 15)},
        {"23:59", QTime(23, 59)}, {"0:0", QTime(0, 0)},   {"12:05:00", QTime(12, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToTime(c.text), c.expected);
    }
}

TEST(ConversionsTest, TextToTimeRefusesWhatIsNoTime) {
    // Refuses parts out of range, a missing minute, a suffix, a dot, a fourth part, a blank and a
    // negative hour.
    for (const char* text : {"24:00", "7", "7:60", "7:30:60", "abc", "7:30pm", "7.30", "7:30:15:01", " ", "-1:00"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TextToTime(text), ConversionError);
    }
}

TEST(ConversionsTest, MonthBoundaries) {
    EXPECT_EQ(FirstOfMonth(QDate(2026, 3, 17)), QDate(2026, 3, 1));
    EXPECT_EQ(FirstOfMonth(QDate(2026, 3, 1)), QDate(2026, 3, 1));
    const struct {
        int year, month;
        QDate expected;
    } cases[] = {
        {2024, 2, QDate(2024, 2, 29)}, {2023, 2, QDate(2023, 2, 28)}, {2025, 12, QDate(2025, 12, 31)},
        {2025, 4, QDate(2025, 4, 30)}, {2025, 1, QDate(2025, 1, 31)}, {1900, 2, QDate(1900, 2, 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1-%2").arg(c.year).arg(c.month).toStdString());
        EXPECT_EQ(LastOfMonth(c.year, c.month), c.expected);
    }
    EXPECT_EQ(MonthOfDate(QDate(2026, 11, 5)), 11);
    EXPECT_EQ(YearOfDate(QDate(2026, 11, 5)), 2026);
}

TEST(ConversionsTest, StartOfWeekFromGoesBackToTheChosenFirstDay) {
    // 2026-03-09 is a Monday. First days: 1 Sunday ... 7 Saturday, 8 Sunday again.
    const QDate monday(2026, 3, 9);
    // The result goes back 0 to 6 days to the chosen weekday. For example, Wednesday 2026-03-11
    // with first day 8 (Sunday) goes back three days to 2026-03-08.
    const struct {
        int firstDay;
        QDate date, expected;
    } cases[] = {
        {2, monday.addDays(6), monday},               // Sunday, weeks from Monday: six days back
        {2, monday, monday},                          // the first day itself
        {2, monday.addDays(2), monday},               // Wednesday
        {1, monday.addDays(5), monday.addDays(-1)},   // Saturday, weeks from Sunday
        {1, monday.addDays(-1), monday.addDays(-1)},  // Sunday, weeks from Sunday
        {8, monday.addDays(-1), monday.addDays(-1)},  // 8 is Sunday too
        {8, monday.addDays(2), monday.addDays(-1)},   // Wednesday, weeks from Sunday (8)
        {7, monday.addDays(4), monday.addDays(-2)},   // Friday, weeks from Saturday
        {7, monday.addDays(5), monday.addDays(5)},    // Saturday, weeks from Saturday
        {2, QDate(2026, 1, 1), QDate(2025, 12, 29)},  // across the year end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("first %1, %2").arg(c.firstDay).arg(c.date.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(StartOfWeekFrom(c.firstDay, c.date), c.expected);
    }
}

TEST(ConversionsTest, StartOfWeekFollowsTheLocalesFirstDay) {
    const QDate sunday(2026, 3, 15), monday(2026, 3, 9), saturday(2026, 3, 14);
    {
        ScopedLocale locale(German);  // weeks start on Monday
        EXPECT_EQ(StartOfWeek(sunday), monday);
        EXPECT_EQ(StartOfWeek(monday), monday);
    }
    {
        ScopedLocale locale(AmericanEnglish);  // weeks start on Sunday
        EXPECT_EQ(StartOfWeek(sunday), sunday);
        EXPECT_EQ(StartOfWeek(saturday), QDate(2026, 3, 8));
        EXPECT_EQ(StartOfWeek(monday), QDate(2026, 3, 8));
    }
    {
        ScopedLocale locale(QLocale(QLocale::Arabic, QLocale::Egypt));
        // This guards that Qt's locale data really starts Egyptian weeks on Saturday before the
        // three expectations below rely on it. Friday 2026-03-13 then goes back six days to
        // 2026-03-07.
        ASSERT_EQ(QLocale().firstDayOfWeek(), Qt::Saturday);
        EXPECT_EQ(StartOfWeek(saturday), saturday);
        EXPECT_EQ(StartOfWeek(sunday), saturday);
        EXPECT_EQ(StartOfWeek(QDate(2026, 3, 13)), QDate(2026, 3, 7));
    }
}

TEST(ConversionsTest, Is24HourClockFollowsTheLocale) {
    {
        ScopedLocale locale(German);
        // The answer comes from the locale's time format: German and British English use 24 hours,
        // American English does not.
        EXPECT_TRUE(Is24HourClock());
    }
    {
        ScopedLocale locale(AmericanEnglish);
        EXPECT_FALSE(Is24HourClock());
    }
    {
        ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        EXPECT_TRUE(Is24HourClock());
    }
}

TEST(ConversionsTest, TextToFloatOrZeroUsesTheLocalesDecimalSeparator) {
    {
        ScopedLocale locale(German);
        EXPECT_DOUBLE_EQ(TextToFloatOrZero("1,5"), 1.5);
        EXPECT_DOUBLE_EQ(TextToFloatOrZero(" -2,25 "), -2.25);
        // The whole text must parse in the default locale, so a German "1.5" and an American
        // "1,234.5" both give 0 instead of a partial value.
        EXPECT_DOUBLE_EQ(TextToFloatOrZero("1.5"), 0.0);  // a group separator, not a decimal one
    }
    ScopedLocale locale(AmericanEnglish);
    EXPECT_DOUBLE_EQ(TextToFloatOrZero("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(TextToFloatOrZero("12"), 12.0);
    for (const char* text : {"", "abc", "1.5x", "1,234.5"}) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(TextToFloatOrZero(text), 0.0);
    }
}

TEST(ConversionsTest, DotTextIsTheSameWhateverTheLocale) {
    // The text never uses grouping and drops a fractional part of zero ("4"). A third survives the
    // round trip exactly, so enough digits are written.
    ScopedLocale locale(German);
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {4.0, "4"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {4.25, "4.25"},
        {1000000.0, "1000000"},
        {0.0, "0"},
        {1234.5678, "1234.5678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToDotText(c.value), c.text);
        EXPECT_DOUBLE_EQ(DotTextToFloat(c.text), c.value);
    }
    EXPECT_DOUBLE_EQ(DotTextToFloat(" 3.5 "), 3.5);
    EXPECT_DOUBLE_EQ(DotTextToFloat(FloatToDotText(1.0 / 3.0)), 1.0 / 3.0);
}

TEST(ConversionsTest, DotTextToFloatRefusesWhatIsNoNumber) {
    ScopedLocale locale(German);
    // Unlike TextToFloatOrZero, this throws on a comma, a second dot or grouping.
    for (const char* text : {"", "4,25", "abc", "4.2.5", "1,000.5"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(DotTextToFloat(text), ConversionError);
    }
}

TEST(ConversionsTest, HtmlEscapedTurnsMarkupIntoText) {
    // Escapes <, >, &, the double quote and the apostrophe. An existing entity is escaped again.
    // Non-ASCII characters and the empty string pass through unchanged.
    const std::pair<QString, QString> cases[] = {
        {"plain text", "plain text"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
        {"&amp;", "&amp;amp;"},
        {"Zoë ✔", "Zoë ✔"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(HtmlEscaped(text), escaped) << text.toStdString();
}
