/*
 * Checks the expression language against a table of texts and their expected C-locale results. It
 * also covers unknown functions forwarded to the context, IIF evaluating one branch, compile-time
 * and run-time errors, text templates that mix literals with bracketed expressions, day-number
 * conversion and printf-style display formats. TestContext supplies fields of dataset d, two
 * variables and a recording callback, and eval() builds a fresh context per expression, so nothing
 * carries over between cases.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHash>

#include "reportengine/Expression.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

using namespace reportengine;

namespace {

class TestContext : public EvalContext {
public:
    // Each field has a different type: text, integer, real, date-time and a null value for the
    // column nobody filled.
    QHash<QString, QVariant> fields{{"name", "Ann"},
                                    {"n", 7},
                                    {"amount", 1234.5},
                                    {"when", QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
                                    {"empty", QVariant()}};
    // Names passed to userFunction, in call order, so tests can see whether the callback ran.
    QStringList calls;

    QVariant field(const QString& dataset, const QString& f) override {
        // Any dataset but d is an error, as is an unknown field name.
        if (dataset != "d") throw ReportError("Unknown data source " + dataset);
        if (!fields.contains(f)) throw ReportError("Unknown field " + f);
        return fields.value(f);
    }
    QVariant identifier(const QString& name) override {
        // Greeting matches in any letter case, Date only exactly, and other names throw.
        if (name.compare("Greeting", Qt::CaseInsensitive) == 0) return "Hello";
        if (name == "Date") return QDate(2025, 1, 31);
        throw ReportError("Unknown variable " + name);
    }
    QVariant userFunction(const QString& name, const QVariantList& args) override {
        QStringList parts;
        for (const auto& a : args) parts << a.toString();
        calls << name;
        // Echoes the function name and its arguments as text, joined with commas.
        return name + ":" + parts.join(",");
    }
    QLocale locale() const override { return QLocale::c(); }
};

QString eval(const QString& text) {
    TestContext ctx;
    return values::toText(Expression::compile(text)->evaluate(ctx), QLocale::c());
}

struct Case {
    const char* expression;
    const char* expected;
};

}  // namespace

TEST(Expression, EvaluatesTableOfExpressions) {
    // Copy and Pos count from 1, and Copy stops at the end of the text. Round sends halves to
    // even: 2 + 4 = 6. Day 0 is 1899-12-30, so 0.5625 of a day is 13:30, shown as 01:30 pm. -0.001
    // rounds to zero and loses its minus sign, and the section after ';' formats negatives. A null
    // field equals the empty text and adds as nothing, while numbers and dates never equal it, and
    // the empty text sorts before 0.
    const Case cases[] = {
        // precedence and arithmetic
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"7 div 2", "3"},
        {"7 mod 3", "1"},
        {"7 / 2", "3.5"},
        {"-2 * 3", "-6"},
        {"2 * -3 + 1", "-5"},
        // comparisons and logic
        {"(1 < 2) and (3 > 2)", "True"},
        {"not (1 = 1) or (2 >= 3)", "False"},
        {"'abc' <> 'abd'", "True"},
        {"<d.\"n\"> > 5", "True"},
        {"(1 = 1) xor (2 = 2)", "False"},
        // strings
        {"'it''s' + ' ok'", "it's ok"},
        {"'n=' + <d.\"n\">", "n=7"},
        {"#65#66'c'", "ABc"},
        {"UpperCase('abc')", "ABC"},
        {"uppercase('abc') + LOWERCASE('DEF')", "ABCdef"},
        {"Copy('abcdef', 2, 3)", "bcd"},
        {"Copy('abc', 3, 10)", "c"},
        {"Length('abc')", "3"},
        {"Trim('  x  ')", "x"},
        {"Pos('c', 'abcd')", "3"},
        // numbers
        {"IntToStr(42)", "42"},
        {"FloatToStr(2.5)", "2.5"},
        {"FormatFloat('#,##0.00', 1234.5)", "1,234.50"},
        {"FormatFloat('0.##', 2)", "2"},
        {"FormatFloat('0.##', 2.456)", "2.46"},
        {"FormatFloat('#,##0.00', -1234.5)", "-1,234.50"},
        {"FormatFloat('#,##0.00', -0.001)", "0.00"},
        {"FormatFloat('0.00;(0.00)', -3)", "(3.00)"},
        {"FormatFloat('000', 7)", "007"},
        {"Round(2.5) + Round(3.5)", "6"},
        // dates: fields, numbers of days, the system date
        {"FormatDateTime('yyyy-mm-dd hh:nn', <d.\"when\">)", "2024-03-05 14:07"},
        {"FormatDateTime('dd.mm.yyyy', 45000)", "15.03.2023"},
        {"FormatDateTime('d/m/yy h:nn', 45000.75)", "15/3/23 18:00"},
        {"FormatDateTime('dd mmm yyyy', Date)", "31 Jan 2025"},
        {"FormatDateTime('hh:nn am/pm', 0.5625)", "01:30 pm"},
        {"YearOf(<d.\"when\">)", "2024"},
        // a date column nobody filled is day 0, which templates read as "no date"
        {"YearOf(<d.\"empty\">)", "1899"},
        {"FormatDateTime('yyyy-mm-dd', <d.\"empty\">)", "1899-12-30"},
        {"IIF(YearOf(<d.\"empty\">) < 1900, '', FormatDateTime('dd/mm/yyyy', <d.\"empty\">))", ""},
        // references, variables, IIF
        {"d.\"name\"", "Ann"},
        {"<d.\"name\">", "Ann"},
        {"Greeting + ', ' + <greeting>", "Hello, Hello"},
        {"IIF(<d.\"n\"> > 5, 'big', 'small')", "big"},
        {"iif(<d.\"empty\"> = '', 'none', 'some')", "none"},
        // the empty text against values that have a text and values that have none
        {"IIF(<d.\"when\"> = '', 'none', 'some')", "some"},
        {"IIF('' = <d.\"when\">, 'none', 'some')", "some"},
        {"IIF(<d.\"amount\"> <> '', 'some', 'none')", "some"},
        {"IIF(0 > '', 'after', 'not after')", "after"},
        {"IIF('' < 0, 'before', 'not before')", "before"},
        {"IIF(<d.\"n\"> = '', 'none', 'some')", "some"},
        {"IIF(<d.\"name\"> = '', 'none', 'some')", "some"},
        {"IIF(<d.\"empty\"> <> '', 'some', 'none')", "none"},
        {"<d.\"empty\"> + 'x'", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected));
    }
}

TEST(Expression, UnknownFunctionsGoToTheCallbackWithTheirArguments) {
    TestContext ctx;
    // FormatCurr and firstword are not built in, so each reaches userFunction with its evaluated
    // arguments.
    EXPECT_EQ(Expression::compile("FormatCurr(12.5, 'x')")->evaluate(ctx).toString(), "FormatCurr:12.5,x");
    EXPECT_EQ(Expression::compile("firstword(<d.\"name\">)")->evaluate(ctx).toString(), "firstword:Ann");
    // The callback gets names as written, in evaluation order.
    EXPECT_EQ(ctx.calls, QStringList({"FormatCurr", "firstword"}));
}

TEST(Expression, IifEvaluatesOnlyTheChosenBranch) {
    TestContext ctx;
    // Log is not built in, so evaluating the false branch would have added it to calls.
    EXPECT_EQ(Expression::compile("IIF(1 = 1, 'yes', Log('no'))")->evaluate(ctx).toString(), "yes");
    EXPECT_TRUE(ctx.calls.isEmpty());
}

TEST(Expression, SyntaxErrorsAreReportedWhenCompiling) {
    // Each text fails in compile(), before any evaluation: a dangling operator, an unclosed
    // bracket or quote, too few arguments, two adjacent values, and the empty or arithmetic
    // arguments given to SUM and COUNT.
    for (const char* text : {"1 +", "(1", "'abc", "Copy('a')", "1 2", "<d.\"x\"", "SUM()", "COUNT(1 + 2)"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Expression::compile(QString::fromUtf8(text)), ReportError);
    }
}

TEST(Expression, RunTimeErrorsNameTheirCause) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 div 0", "Division by zero"},
        {"StrToInt('x')", "'x' is not a valid integer"},
        {"Nobody", "Unknown variable Nobody"},
        {"<d.\"nosuch\">", "Unknown field nosuch"},
        {"FormatDateTime('yyyy', 'not a date')", "not a valid date"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        TestContext ctx;
        try {
            Expression::compile(QString::fromUtf8(text))->evaluate(ctx);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            // Only containment is checked, so the message may carry more context around the cause.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(message))) << e.message().toStdString();
        }
    }
}

TEST(TextTemplate, SplitsLiteralsAndExpressions) {
    TestContext ctx;
    auto plain = [](const QVariant& v) { return values::toText(v, QLocale::c()); };
    EXPECT_EQ(TextTemplate("Total: [1 + 1] items").evaluate(ctx, plain), "Total: 2 items");
    // Brackets inside a quoted string do not close the expression.
    EXPECT_EQ(TextTemplate("[IIF(1 = 1, '[x]', '')]").evaluate(ctx, plain), "[x]");
    EXPECT_EQ(TextTemplate("No expressions").evaluate(ctx, plain), "No expressions");
    EXPECT_FALSE(TextTemplate("No expressions").hasExpressions());
    // usesTotalPages() reports a TotalPages# reference inside brackets.
    EXPECT_TRUE(TextTemplate("Page [Page#] of [TotalPages#]").usesTotalPages());
    // A broken expression is kept as error text on the template instead of throwing at
    // construction, whether or not its bracket is closed.
    EXPECT_FALSE(TextTemplate("Broken [1 +").compileError().isEmpty());
    EXPECT_FALSE(TextTemplate("Broken [1 + ] here").compileError().isEmpty());
}

TEST(Values, ConvertsBetweenDaysAndDates) {
    const QDateTime dt(QDate(2023, 3, 15), QTime(18, 0));
    // The integer part counts days from 1899-12-30 and the fraction is the time of day: 0.75 * 24
    // h = 18:00.
    EXPECT_DOUBLE_EQ(values::daysFromDateTime(dt), 45000.75);
    EXPECT_EQ(values::dateTimeFromDays(45000.75), dt);
    EXPECT_EQ(values::dateTimeFromDays(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

TEST(Values, PrintfFormatsOfDisplayFormats) {
    const QLocale c = QLocale::c();
    EXPECT_EQ(values::formatPrintf("%2.2f", 3.14159, c), "3.14");
    // %n groups thousands with commas in the C locale.
    EXPECT_EQ(values::formatPrintf("%2.2n", 1234567.891, c), "1,234,567.89");
    // %d rounds 41.6 to 42 rather than truncating it.
    EXPECT_EQ(values::formatPrintf("%d", 41.6, c), "42");
    EXPECT_EQ(values::formatPrintf("%5d", 42, c), "   42");
    EXPECT_EQ(values::formatPrintf("%g", 2.5, c), "2.5");
}
