// The standard functions that templates of the family call, with the results the family gives.
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reportengine/Expression.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

using namespace reportengine;

namespace {

// British settings: day first, "/" between the parts of a date, a 24-hour clock.
const QLocale kLocale(QLocale::English, QLocale::UnitedKingdom);

// Answers fields by name alone and ignores the dataset argument. "start" gives 7 March 2024 08:30,
// "hours" gives 7.25, and "name" gives a text with two leading spaces and one trailing space, ten
// characters in all. Any other field gives an empty QVariant. Variables and user functions always
// throw ReportError, so a template that reaches them fails in the same way the error tests expect.
class Context : public EvalContext {
public:
    QVariant field(const QString&, const QString& name) override {
        if (name == "start") return QDateTime(QDate(2024, 3, 7), QTime(8, 30));
        if (name == "hours") return 7.25;
        if (name == "name") return QString("  Ann Lee ");
        return {};
    }
    QVariant identifier(const QString& name) override { throw ReportError("Unknown variable " + name); }
    QVariant userFunction(const QString& name, const QVariantList&) override {
        throw ReportError("Unknown function " + name);
    }
    // Returns the same UK locale that run() uses to turn the value into text, so evaluation and
    // formatting agree on day-first dates and the 24-hour clock.
    QLocale locale() const override { return kLocale; }
};

// Compiles and evaluates against a fresh Context each time, so no state carries over between
// cases. A ReportError from compiling or evaluating propagates to the caller.
QString run(const QString& expression) {
    Context ctx;
    return values::toText(Expression::compile(expression)->evaluate(ctx), kLocale);
}

struct Case {
    const char* expression;
    const char* expected;
};

// Checks each case on its own. A ReportError becomes a non-fatal failure naming the expression and
// its message, so one broken function does not hide the remaining cases.
void expectAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(run(c.expression).toStdString(), c.expected) << c.expression;
        } catch (const ReportError& e) {
            ADD_FAILURE() << c.expression << ": " << e.message().toStdString();
        }
    }
}

// Each expression must throw ReportError, either while compiling or while evaluating.
void expectErrors(std::initializer_list<const char*> expressions) {
    for (const char* expression : expressions) EXPECT_THROW(run(expression), ReportError) << expression;
}

}  // namespace

TEST(FunctionLibrary, DatesAndTimes) {
    // IncMonth keeps the day when it can and otherwise clamps to the month's last day. 31 Jan 2024
    // plus one month and 31 Mar 2024 minus one month both land on 29 Feb, because 2024 is a leap
    // year. With no count, one month is added, which crosses the year from December. Dates
    // subtract as day counts: 2 Jan 2024 minus 31 Dec 2023 is 2. ValidDate accepts an ISO text or
    // a date value, and gives False for an impossible day, a word or an empty text.
    expectAll({
        {"DateToStr(EncodeDate(2024, 12, 5))", "05/12/2024"},
        {"FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 2, 29))", "2024-02-29"},
        {"FormatDateTime('hh:nn:ss', EncodeTime(13, 5, 9, 0))", "13:05:09"},
        {"FormatDateTime('h:nn', EncodeTime(7, 0, 0))", "7:00"},
        {"FormatDateTime('dd mmm yyyy', EncodeDate(2024, 12, 5))", "05 Dec 2024"},
        {"FormatDateTime('dddd d mmmm', EncodeDate(2024, 12, 5))", "Thursday 5 December"},
        {"FormatDateTime('dd/mm/yy hh:nn', <d.\"start\">)", "07/03/24 08:30"},
        {"TimeToStr(EncodeTime(9, 5, 0, 0))", "09:05:00"},
        {"TimeToStr(<d.\"start\">)", "08:30:00"},
        {"DayOf(EncodeDate(2024, 3, 7))", "7"},
        {"MonthOf(<d.\"start\">)", "3"},
        {"YearOf(<d.\"start\">)", "2024"},
        // A month later on a shorter month keeps to its last day.
        {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1))", "2024-02-29"},
        {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 3, 31), -1))", "2024-02-29"},
        {"FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2023, 12, 15)))", "2024-01-15"},
        {"FormatDateTime('yyyy-mm-dd hh:nn', IncMonth(<d.\"start\">, 12))", "2025-03-07 08:30"},
        // Dates are day counts: a day later is one more.
        {"DateToStr(EncodeDate(2024, 2, 28) + 1)", "29/02/2024"},
        {"EncodeDate(2024, 1, 2) - EncodeDate(2023, 12, 31)", "2"},
        {"ValidDate('2024-02-29')", "True"},
        {"ValidDate('2023-02-29')", "False"},
        {"ValidDate('tomorrow')", "False"},
        {"ValidDate('')", "False"},
        {"ValidDate(<d.\"start\">)", "True"},
    });
    // Covers an impossible day (29 Feb 2023), an impossible month (13), an hour of 25, a minute of
    // 60, a text that is not a date, and a month shift far beyond any representable year.
    expectErrors({"EncodeDate(2023, 2, 29)", "EncodeDate(2024, 13, 1)", "EncodeTime(25, 0, 0, 0)",
                  "EncodeTime(10, 60, 0)", "DateToStr('not a date')", "IncMonth(EncodeDate(2024, 1, 1), 999999999)"});
}

TEST(FunctionLibrary, Texts) {
    // Copy counts from 1 and clamps its arguments: a start of 0 behaves like 1, a start past the
    // end gives an empty text, and a count past the end stops at the end. Pos gives 0 when the
    // text is absent. StringReplace without rfReplaceAll changes only the first match, and without
    // rfIgnoreCase the capital 'A' is left alone. FloatToStr gives 15 significant digits for 1/3.
    // A second FormatFloat section after ';' formats negatives with no sign of its own. '%1:s'
    // picks its argument by index.
    expectAll({
        {"Copy('Presenzo', 1, 4)", "Pres"},
        {"Copy('Presenzo', 5, 100)", "enzo"},
        {"Copy('abc', 0, 2)", "ab"},
        {"Copy('abc', 4, 1)", ""},
        {"Pos('en', 'Presenzo')", "5"},
        {"Pos('x', 'abc')", "0"},
        {"Length('')", "0"},
        {"Length(<d.\"name\">)", "10"},
        {"UpperCase('Ann Lee')", "ANN LEE"},
        {"LowerCase('Ann Lee')", "ann lee"},
        {"'[' + Trim(<d.\"name\">) + ']'", "[Ann Lee]"},
        {"StringReplace('a-b-c', '-', '+', [])", "a+b-c"},
        {"StringReplace('a-b-c', '-', '+', [rfReplaceAll])", "a+b+c"},
        {"StringReplace('Aa-aA', 'a', 'x', [rfReplaceAll, rfIgnoreCase])", "xx-xx"},
        {"StringReplace('Aa', 'a', 'x', [rfReplaceAll])", "Ax"},
        {"IntToStr(42) + '/' + IntToStr(-7)", "42/-7"},
        {"FloatToStr(2.5)", "2.5"},
        {"FloatToStr(100)", "100"},
        {"FloatToStr(1 / 3)", "0.333333333333333"},
        {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        {"FormatFloat('0.###', 2.5)", "2.5"},
        {"FormatFloat('000', 7)", "007"},
        {"FormatFloat('#,##0.00;(#,##0.00)', -1234.5)", "(1,234.50)"},
        {"Format('%d of %d', [3, 10])", "3 of 10"},
        {"Format('%.2f h', [<d.\"hours\">])", "7.25 h"},
        {"Format('%5s|%-5s|', ['ab', 'cd'])", "   ab|cd   |"},
        {"Format('100%%', [])", "100%"},
        {"Format('%1:s %0:s', ['world', 'hello'])", "hello world"},
        {"Format('%n', [1234567.891])", "1,234,567.89"},
    });
    // Format fails when the specifiers need more arguments than given: two %s with one value, or
    // %d with an empty list.
    expectErrors({"Format('%s and %s', ['one'])", "Format('%d', [])"});
}

TEST(FunctionLibrary, NumbersAndChoices) {
    // Trunc and Int both cut toward zero, so -2.7 gives -2. Max of 2.5 and 2 keeps the fractional
    // value. With hours 7.25, Max(hours, 8) gives 8 and IIF(hours > 7, …) picks 'long'.
    expectAll({
        // Round takes halves to the even neighbour, as the family does.
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(-2.5)", "-2"},
        {"Round(2.6)", "3"},
        {"Trunc(-2.7)", "-2"},
        {"Trunc(2.7)", "2"},
        {"Frac(2.75)", "0.75"},
        {"Int(-2.7)", "-2"},
        {"Abs(-3)", "3"},
        {"Abs(-2.5)", "2.5"},
        {"Max(3, 7)", "7"},
        {"Min(3, 7)", "3"},
        {"Max(2.5, 2)", "2.5"},
        {"Min(-1, 0)", "-1"},
        {"Max(<d.\"hours\">, 8)", "8"},
        {"IIF(1 > 2, 'yes', 'no')", "no"},
        {"IIF(<d.\"hours\"> > 7, 'long', 'short')", "long"},
    });
}

// Each bracketed expression in a memo's text is evaluated and replaced in place, and the memo
// stays one text. StringReplace turns the dashes into spaces, and Format joins day 6 and month 5
// of 6 May 2024 with a slash.
TEST(FunctionLibrary, FunctionsRunInsideTemplateTexts) {
    Report report;
    report.loadFromXml(fixtures::report(fixtures::band(
        "TfrxReportTitle", "Title", 0, 40,
        fixtures::memo("A", 0, 0, 600, 20,
                       "[StringReplace('x-y-z', '-', ' ', [rfReplaceAll])] [Format('%d/%d', [DayOf(EncodeDate(2024, "
                       "5, 6)), MonthOf(EncodeDate(2024, 5, 6))])]"))));
    // The UK locale is set before prepare, whose output the assertion reads.
    report.setLocale(kLocale);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList{"x y z 6/5"});
}
