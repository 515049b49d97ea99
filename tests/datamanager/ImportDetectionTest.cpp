/*
 * Tests the detection functions used when a text file is imported: the field delimiter, the date
 * orders and time formats a sample still allows, how a whole file settles on one of each, the
 * order a locale date pattern gives, and whether the first row holds titles. Each test runs a
 * table of cases through one function and streams the input with any failure.
 */
#include <gtest/gtest.h>

#include "../data/DataFixture.h"
#include "datamanager/ImportDetection.h"
#include "util/CsvFields.h"

TEST(ImportDetectionTest, TheDelimiterIsTheFirstOfTabSemicolonCommaSpace) {
    struct Case {
        QStringList lines;
        TDelimiterChoice expected;
    };
    // The choice follows a fixed priority, not position: the first case picks Tab although a comma
    // comes earlier.
    const Case cases[] = {
        {{"a,b", "c\td"}, TDelimiterChoice::Tab},
        {{"a,b;c"}, TDelimiterChoice::Semicolon},
        {{"a b,c"}, TDelimiterChoice::Comma},
        {{"a b"}, TDelimiterChoice::Space},
        {{"a|b"}, TDelimiterChoice::Other},
        // Inside quotes a character is the field's own, also across a quoted line break.
        {{"\"a\tb\",\"c;d\"", "\"e", "f\tg\",h"}, TDelimiterChoice::Comma},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectDelimiter(c.lines), c.expected) << c.lines.join('/').toStdString();
    // Other takes the first character of its text; with empty text the current delimiter is kept,
    // and Tab ignores the text.
    EXPECT_EQ(SetFieldDelimiter(TDelimiterChoice::Other, "|x", u','), u'|');
    EXPECT_EQ(SetFieldDelimiter(TDelimiterChoice::Other, "", u';'), u';') << "Other without text keeps the delimiter";
    EXPECT_EQ(SetFieldDelimiter(TDelimiterChoice::Tab, "|", u','), u'\t');
}

TEST(ImportDetectionTest, DateSamplesStrikeTheOrdersTheyCannotBe) {
    struct Case {
        const char* sample;
        const char* expected;
        const char* separator;
    };
    // Each expected string lists the surviving orders, each followed by a comma. For example
    // "25/12/2020" leaves only DMY, because 25 cannot be a month.
    const Case cases[] = {
        {"01/02/2020", "MDY,DMY,", "/"},
        {"25/12/2020", "DMY,", "/"},
        {"2020-12-25", "YMD,", "-"},
        {"12/31/2020", "MDY,", "/"},
        {"10:30:15", "MDY,MYD,", ":"},
        {"10:30", "MDY,YMD,DMY,DYM,MYD,YDM,", ""},
        {"text", "MDY,YMD,DMY,DYM,MYD,YDM,", ""},
        {"1/2-3", "MDY,YMD,DMY,DYM,MYD,YDM,", ""},
        {"12345/1/1", "MDY,YMD,DMY,DYM,MYD,YDM,", ""},
    };
    for (const Case& c : cases) {
        QString separator;
        // The separator comes back through the out parameter, and stays empty when no order was
        // struck.
        EXPECT_EQ(NarrowDateOrders(c.sample, DateOrderCandidates(), separator), c.expected) << c.sample;
        EXPECT_EQ(separator, c.separator) << c.sample;
    }
}

TEST(ImportDetectionTest, TimeSamplesLeaveTheFormatsTheyCanBe) {
    struct Case {
        const char* sample;
        const char* expected;
        bool leadingZero;
    };
    const Case cases[] = {
        {"10:30 PM", "\"h:m ampm\",", false},      {"10:30", "\"h:m\",", false},
        {"9:05:07", "\"h:m:s\",", false},          {"10:30:15.123", "\"h:m:s.z\",", true},
        {"10:30:15 AM", "\"h:m:s ampm\",", false},
    };
    for (const Case& c : cases) {
        bool leadingZero = false;
        EXPECT_EQ(NarrowTimeFormats(c.sample, TimeFormatCandidates(), leadingZero), c.expected) << c.sample;
        EXPECT_EQ(leadingZero, c.leadingZero) << c.sample;
    }
    bool untouched = true;
    // A date sample leaves the list unchanged, and the flag keeps its incoming true.
    EXPECT_EQ(NarrowTimeFormats("2020/12/25", TimeFormatCandidates(), untouched), TimeFormatCandidates());
    EXPECT_TRUE(untouched) << "an unchanged list leaves the flag alone";
}

TEST(ImportDetectionTest, FilesSettleBothFormatsFieldByField) {
    struct Case {
        QStringList lines;
        QChar delimiter;
        const char* dateOrder;
        const char* timeFormat;
        const char* separator;
    };
    const Case cases[] = {
        {{"\"Ann\",\"12/31/2020 10:30 PM\""}, u',', "MDY", "h:m ampm", "/"},
        {{"Ann;25/12/2020 08:15:00", "Bob;26/12/2020 17:45:00"}, u';', "DMY", "h:m:s", "/"},
        {{"no dates here", "none"}, u',', "MDY", "h:m:s.z ampm", ""},
        {{"10:30:15"}, u',', "MDY", "h:m:s", ":"},
    };
    for (const Case& c : cases) {
        const TDateTimeFormats found = DetectDateTimeFormats(c.lines, c.delimiter);
        EXPECT_EQ(found.dateOrder, c.dateOrder) << c.lines.first().toStdString();
        EXPECT_EQ(found.timeFormat, c.timeFormat) << c.lines.first().toStdString();
        EXPECT_EQ(found.dateSeparator, c.separator) << c.lines.first().toStdString();
    }
}

TEST(ImportDetectionTest, TheDateOrderOfALocalePattern) {
    EXPECT_EQ(DateOrderOfPattern("dd/mm/yyyy", "/"), "DMY");
    EXPECT_EQ(DateOrderOfPattern("m/d/yy", "/"), "MDY");
    EXPECT_EQ(DateOrderOfPattern("yyyy-mm-dd", "-"), "YMD");
    // A pattern with a month name gives no order.
    EXPECT_EQ(DateOrderOfPattern("d mmm yyyy", " "), "");
}

// A title row is a first row whose fields are not of the kinds of the rows below.
TEST(ImportDetectionTest, ATitleRowIsOneWhoseFieldsAreNotOfTheKindsBelow) {
    const struct {
        const char* file;
        bool titles;
    } cases[] = {
        {"name,level\nAnn,1\nBob,2", true},
        {"Ann,1\nBob,2\nCid,3", false},
        {"name,comment\nAnn,hello\nBob,bye", false},  // texts under texts: nothing tells
        {"in,out\n2024-03-04 08:05,2024-03-04 12:30\n2024-03-05 07:59,", true},
        {"2024-03-04 08:05,2024-03-04 12:30\n2024-03-05 07:59,", false},
        {"who;back\nAnn;08:05 AM\nBob;2:45 PM", true},
        {"who;date\nAnn;04.03.2024\nBob;31/12/1999", true},
        {"id,name,level\n,Ann,\n,Bob,3", true},  // empty fields are no kind
        {"name,level\nAnn,1\nBob,high", false},  // numbers and texts mixed
        {"name,level", false},                     // a single row
        {"", false},
    };
    // Empty lines are dropped before splitting, so the empty file gives no records at all.
    for (const auto& c : cases) {
        QList<QStringList> records;
        for (const QString& line : QString(c.file).split('\n', Qt::SkipEmptyParts))
            records << SplitCSVFields(line, line.contains(';') ? QChar(';') : QChar(','));
        EXPECT_EQ(FirstRowHoldsTitles(records), c.titles) << c.file;
    }
}
