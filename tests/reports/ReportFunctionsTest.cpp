/*
 * Checks the user functions that templates call. UserFunctionDeclarations lists them for the
 * designer, and frxReport1UserFunction dispatches a call by name to the formatting code and
 * returns a QVariant. Before each test the fixture sets a UK default locale and a day/month/year
 * short date format. Number, currency, time and weekday output follow the default locale, while
 * dates follow the configured format, and TearDown puts back the C locale. Values that are not
 * dates raise reportengine::ReportError.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "reportengine/ReportError.h"
#include "reports/ReportFunctions.h"
#include "settings/Config.h"

namespace {

class ReportFunctionsTest : public testing::Test {
protected:
    void SetUp() override {
        use(QLocale::English, QLocale::UnitedKingdom);
        TConfig::SetShortDateFormat("dd/MM/yyyy");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    static void use(QLocale::Language language, QLocale::Country country) {
        QLocale::setDefault(QLocale(language, country));
    }
    // Returns the text form of the result, so an unknown function and an empty result both read as
    // the empty string. The last test calls the dispatcher directly to compare the QVariant
    // itself.
    static QString call(const char* name, const QVariantList& args) {
        return frxReport1UserFunction(name, args).toString();
    }
};

TEST_F(ReportFunctionsTest, DeclaredInTheDesignersOrderWithCategoriesAndDescriptions) {
    QStringList lines;
    // Each line joins name, declaration, category and description. The order is checked as well as
    // the content, and SetParam is declared with no category and no description.
    for (const auto& f : UserFunctionDeclarations())
        lines << f.name + "|" + f.declaration + "|" + f.category + "|" + f.description;
    EXPECT_EQ(lines,
              (QStringList{
                  "WeekDayName|function WeekDayName(adate: TDateTime): string|Userfunctions|returns name of passed day",
                  "FormatTime|function FormatTime(atime: TDateTime): string|Userfunctions|returns string version of "
                  "passed time",
                  "FormatDate|function FormatDate(adate: TDateTime): string|Userfunctions|returns string version of "
                  "passed date",
                  "FormatCurr|function FormatCurr(dbl: double): string|Userfunctions|returns string version of passed "
                  "currency amount",
                  "FormatDec|function FormatDec(dbl: double): string|Userfunctions|returns string version of passed "
                  "decimal number",
                  "FirstWord|function FirstWord(s: string): string|Userfunctions|returns first word of passed text",
                  "HLTrim|function HLTrim(s: string; b: boolean): string|Userfunctions|returns string plus carriage "
                  "return if the passed value is not empty",
                  "SetParam|function SetParam(Param:String)||",
              }));
}

TEST_F(ReportFunctionsTest, NumbersWithTheLocalesSeparators) {
    struct Case {
        QLocale::Language language;
        QLocale::Country country;
        const char* function;
        QVariant argument;
        const char* expected;
    } cases[] = {
        {QLocale::English, QLocale::UnitedKingdom, "FORMATDEC", 1234.5, "1,234.50"},
        {QLocale::English, QLocale::UnitedKingdom, "FormatDec", QVariant(), "0.00"},
        {QLocale::English, QLocale::UnitedKingdom, "formatdec", "not a number", "0.00"},
        {QLocale::English, QLocale::UnitedKingdom, "FORMATDEC", qint64(1234567), "1,234,567.00"},
        {QLocale::English, QLocale::UnitedKingdom, "FORMATDEC", "12.346", "12.35"},
        {QLocale::English, QLocale::UnitedKingdom, "FORMATDEC", -1234.5, "-1,234.50"},
        {QLocale::English, QLocale::UnitedKingdom, "FORMATCURR", 1234.5, "£1,234.50"},
        {QLocale::English, QLocale::UnitedKingdom, "FORMATCURR", QVariant(), "£0.00"},
        {QLocale::English, QLocale::UnitedStates, "FORMATCURR", 1234.5, "$1,234.50"},
        {QLocale::English, QLocale::UnitedStates, "FORMATCURR", -1234.5, "-$1,234.50"},
        {QLocale::English, QLocale::UnitedStates, "FORMATCURR", 0.00004, "$0.00"},
        {QLocale::German, QLocale::Germany, "FORMATDEC", 1234.5, "1.234,50"},
        {QLocale::German, QLocale::Germany, "FORMATDEC", "1234,5", "1.234,50"},
        {QLocale::German, QLocale::Germany, "FORMATCURR", 1234.5, "€1.234,50"},
    };
    // The locale is set per case, so currency sign and separators change between cases. Names
    // match in any letter case, and a null or non-numeric argument counts as zero. Values are
    // rounded to two places (12.346 gives 12.35), and whole numbers also get two places (1234567
    // gives 1,234,567.00). Text is read with the current locale's separators, so German 1234,5 is
    // one thousand two hundred thirty-four and a half.
    for (const Case& c : cases) {
        use(c.language, c.country);
        EXPECT_EQ(call(c.function, {c.argument}), QString::fromUtf8(c.expected))
            << c.function << "(" << c.argument.toString().toStdString() << ") in " << QLocale().name().toStdString();
    }
}

TEST_F(ReportFunctionsTest, FirstWordSkipsBlanksAndControlCharacters) {
    // The split literals keep \x1f and \x7f from swallowing the letters after them, because a hex
    // escape reads every hex digit that follows; unsplit, \x1fab would be one escape. Leading
    // control characters are skipped, while \x7f inside the word is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {"  alpha beta", "alpha"},
        {"a", "a"},
        {"alpha\tbeta", "alpha"},
        {"\r\n\t x\ny", "x"},
        {"alpha", "alpha"},
        {"\x01\x1f"
         "ab\x7f"
         "c d",
         "ab\x7f"
         "c"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(call("FIRSTWORD", {QString(text)}), QString(expected)) << text;
        // The same word must come from the dispatcher and from the direct FirstWord call.
        EXPECT_EQ(FirstWord(text), QString(expected)) << text;
    }
    EXPECT_EQ(call("FirstWord", {QVariant()}), "");
    // A number argument is taken as its text, so 12.5 is one word.
    EXPECT_EQ(call("FirstWord", {12.5}), "12.5");
}

TEST_F(ReportFunctionsTest, HLTrimAddsACarriageReturnToWhatIsNotBlank) {
    struct Case {
        QVariant text;
        QVariant flag;
        const char* expected;
    } cases[] = {
        {"   ", true, ""},      {" x ", true, " x \r"}, {" x ", false, " x "}, {"\t\r\n", true, ""}, {"", false, ""},
        {QVariant(), true, ""}, {"a", "True", "a\r"},   {"a", 0, "a"},         {"a", "false", "a"},
    };
    // Blank text, including tabs and line breaks, stays empty whatever the flag. Other text is
    // returned unchanged with its spaces kept, and \r is added only when the flag reads as true:
    // the text True counts as true, while 0 and false do not.
    for (const Case& c : cases)
        EXPECT_EQ(call("HLTRIM", {c.text, c.flag}), QString(c.expected))
            << c.text.toString().toStdString() << " / " << c.flag.toString().toStdString();
}

TEST_F(ReportFunctionsTest, DatesAndTimesInTheUsersFormats) {
    // 14:05:30 on a Sunday serves every check, and the UK short time format drops the seconds.
    const QDateTime moment(QDate(2026, 3, 15), QTime(14, 5, 30));
    EXPECT_EQ(call("FORMATTIME", {moment}), "14:05");
    EXPECT_EQ(call("FORMATTIME", {QTime(7, 9)}), "07:09");
    EXPECT_EQ(call("FORMATDATE", {moment}), "15/03/2026");
    EXPECT_EQ(call("FormatDate", {QDate(2026, 1, 2)}), "02/01/2026");
    // A plain number is taken as a count of days, and its fraction does not show in the date.
    EXPECT_EQ(call("FORMATDATE", {46096.5}), "15/03/2026") << "a day count";
    // An ISO date-time string is accepted as well.
    EXPECT_EQ(call("FORMATDATE", {"2026-03-15T09:00:00"}), "15/03/2026");
    EXPECT_EQ(call("WeekDayName", {moment}), "Sunday");
    // Weekday names and times follow the default locale read at each call. Dates follow TConfig's
    // short date format, changed below without touching the locale.
    use(QLocale::German, QLocale::Germany);
    EXPECT_EQ(call("WEEKDAYNAME", {QDate(2026, 3, 16)}), "Montag");
    EXPECT_EQ(call("WeekDayName", {moment}), "Sonntag") << "the same day again, in the new locale";
    EXPECT_EQ(call("FORMATTIME", {moment}), "14:05");
    TConfig::SetShortDateFormat("yyyy-MM-dd");
    EXPECT_EQ(call("FORMATDATE", {moment}), "2026-03-15") << "the same date again, in the new format";
    use(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(call("FORMATTIME", {moment}), "2:05 PM") << "the same time again, in the new locale";
}

TEST_F(ReportFunctionsTest, ANonDateStopsTheRunWithAnError) {
    for (const char* name : {"FORMATTIME", "FORMATDATE", "WEEKDAYNAME"}) {
        // WeekDayName treats an empty value as an empty date, so null and empty text are skipped
        // for it. FormatTime and FormatDate must reject them like any other non-date.
        const bool emptyIsADate = QString(name) != "WEEKDAYNAME";
        for (const QVariant& bad : {QVariant("tomorrow"), QVariant(), QVariant("")}) {
            if (!emptyIsADate && bad.toString().isEmpty()) continue;
            // A call that returns counts as a failure, and the thrown ReportError must carry the
            // not-a-valid-date wording.
            try {
                call(name, {bad});
                ADD_FAILURE() << name << " accepted " << bad.toString().toStdString();
            } catch (const reportengine::ReportError& e) {
                EXPECT_TRUE(e.message().contains("is not a valid date")) << e.message().toStdString();
            }
        }
    }
}

TEST_F(ReportFunctionsTest, WeekDayNameOfAnEmptyDateIsTheEmptyText) {
    // Null, empty or whitespace text and an invalid QDateTime all give the empty text, not the
    // error the other two date functions raise.
    for (const QVariant& empty : {QVariant(), QVariant(""), QVariant("  "), QVariant(QDateTime())})
        EXPECT_EQ(call("WeekDayName", {empty}), "") << empty.toString().toStdString();
    // A call with no argument at all is also answered with the empty text.
    EXPECT_EQ(call("WeekDayName", {}), "") << "no argument at all";
}

TEST_F(ReportFunctionsTest, SetParamAndUnknownNamesGiveTheEmptyText) {
    // SetParam returns a QVariant holding an empty string, the same value a name with no function
    // gives.
    EXPECT_EQ(frxReport1UserFunction("SetParam", {"x"}), QVariant(QString()));
    EXPECT_EQ(frxReport1UserFunction("NoSuchFunction", {1, 2}), QVariant(QString()));
    EXPECT_EQ(frxReport1UserFunction("", {}), QVariant(QString()));
    // A trailing space makes the name unknown, because names are not trimmed before matching.
    EXPECT_EQ(frxReport1UserFunction("FORMATDEC ", {1}), QVariant(QString())) << "names are compared whole";
}

}  // namespace
