/*
 * Pushes the expression compiler, the evaluator and the value formatters to their limits, and
 * checks either the exact result or the exact error. FieldContext serves three fixed extreme
 * values as fields, and evaluate() compiles and runs one text against a fresh context. text()
 * turns the result into C-locale text, and errorOf() returns the message of a thrown ReportError,
 * or an empty string when nothing is thrown. Each table loop shows the failing expression through
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "reportengine/Expression.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

using namespace reportengine;

// What hostile or careless input does to the expression language: integer arithmetic at the
// edges of 64 bits, nesting, character codes and display formats. Each input here once crashed
// the engine, gave a wrong number, or ran out of memory.
namespace {

class FieldContext : public EvalContext {
public:
    // The dataset name is ignored. big and min are the 64-bit integer limits, while huge arrives
    // as a double, so conversions from real to integer are exercised. Any other field and every
    // identifier throw, and userFunction only echoes the function name.
    QVariant field(const QString&, const QString& f) override {
        if (f == "big") return QVariant(qlonglong(9223372036854775807LL));
        if (f == "huge") return QVariant(9.3e18);  // a REAL column at or above 2^63
        if (f == "min") return QVariant(std::numeric_limits<qlonglong>::min());
        throw ReportError("Unknown field " + f);
    }
    QVariant identifier(const QString& name) override { throw ReportError("Unknown variable " + name); }
    QVariant userFunction(const QString& name, const QVariantList&) override { return name; }
    QLocale locale() const override { return QLocale::c(); }
};

QVariant evaluate(const QString& text) {
    FieldContext ctx;
    return Expression::compile(text)->evaluate(ctx);
}

QString text(const QString& expression) { return values::toText(evaluate(expression), QLocale::c()); }

// Returns an empty string when evaluation succeeds, so an expected message never matches a
// success.
QString errorOf(const QString& expression) {
    try {
        evaluate(expression);
    } catch (const ReportError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(ExpressionLimits, IntegerArithmeticIsExactOnSixtyFourBits) {
    // 9007199254740993 is 2^53 + 1, which no double holds, so getting it back exactly shows the
    // value stayed an integer throughout. $FFFFFFFFFFFFFFFF reads as a 64-bit pattern and gives
    // -1. Trunc cuts toward zero, and Round sends halves to the even neighbour: 2 + (-4) = -2.
    // Both mod -1 cases give 0, even for the minimum, where div -1 overflows.
    const std::pair<const char*, const char*> cases[] = {
        {"9223372036854775807 + 0", "9223372036854775807"},
        {"9007199254740993 + 0", "9007199254740993"},
        {"9007199254740993 * 1", "9007199254740993"},
        {"-9223372036854775807 - 1", "-9223372036854775808"},
        {"9223372036854775807 div -1", "-9223372036854775807"},
        {"<d.\"big\"> mod -1", "0"},
        {"<d.\"min\"> mod -1", "0"},
        {"<d.\"big\"> - 1", "9223372036854775806"},
        {"Abs(-9007199254740993)", "9007199254740993"},
        {"Trunc(9007199254740993)", "9007199254740993"},
        {"Round(9007199254740993)", "9007199254740993"},
        {"IntToStr(9007199254740993)", "9007199254740993"},
        {"9007199254740993 = 9007199254740992", "False"},
        {"9007199254740993 > 9007199254740992", "True"},
        {"$FFFFFFFFFFFFFFFF", "-1"},
        {"Trunc(-2.7)", "-2"},
        {"Round(2.5) + Round(-3.5)", "-2"},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(text(QString::fromUtf8(expression)), QString::fromUtf8(expected));
    }
}

TEST(ExpressionLimits, IntegerOverflowIsAnErrorNamingTheExpression) {
    // The message quotes the smallest subexpression that overflowed: in 2 + (9223372036854775807 *
    // 2) it is the product alone. Reals beyond 64 bits (1e19, 1e30, 1e300, huge) overflow when
    // div, mod, Trunc, Round or IntToStr need them as integers. Negating the minimum or taking its
    // Abs has no positive counterpart.
    const std::pair<const char*, const char*> cases[] = {
        // These two divided by the processor's own instruction and ended the program (SIGFPE).
        {"1e19 div -1", "integer overflow in 1e19 div -1"},
        {"<d.\"huge\"> mod -1", "integer overflow in <d.\"huge\"> mod -1"},
        {"<d.\"min\"> div -1", "integer overflow in <d.\"min\"> div -1"},
        {"9223372036854775807 + 1", "integer overflow in 9223372036854775807 + 1"},
        {"2 + (9223372036854775807 * 2)", "integer overflow in 9223372036854775807 * 2"},
        {"-<d.\"min\">", "integer overflow in -<d.\"min\">"},
        {"Abs(<d.\"min\">)", "integer overflow in Abs(<d.\"min\">)"},
        {"Trunc(1e300)", "integer overflow in Trunc(1e300)"},
        {"Round(-1e19)", "integer overflow in Round(-1e19)"},
        {"IntToStr(1e30)", "integer overflow in IntToStr(1e30)"},
        {"1e19 mod 7", "integer overflow in 1e19 mod 7"},
    };
    for (const auto& [expression, message] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(errorOf(QString::fromUtf8(expression)), QString::fromUtf8(message));
    }
}

TEST(ExpressionLimits, HugeDatesAreErrorsNotUndefinedArithmetic) {
    // Day numbers far outside any calendar raise an error, NaN converts to an invalid date-time,
    // and 45000 still maps to 2023-03-15.
    EXPECT_TRUE(errorOf("FormatDateTime('yyyy', 1e300)").contains("not a valid date"));
    EXPECT_TRUE(errorOf("FormatDateTime('yyyy', -1e19)").contains("not a valid date"));
    EXPECT_TRUE(errorOf("StrToDate('1e300')").contains("not a valid date"));
    EXPECT_EQ(errorOf("StrToDate('2024-01-01') + 1e300"), "date out of range");
    EXPECT_FALSE(values::dateTimeFromDays(std::nan("")).isValid());
    EXPECT_EQ(text("FormatDateTime('yyyy-mm-dd', 45000)"), "2023-03-15");
}

TEST(ExpressionLimits, LogicalOperatorsBindAsInPascal) {
    // Integers combine bitwise and booleans logically: 2 and 3 = 2, 6 and 3 = 2, 6 or 3 = 7, 6 xor
    // 3 = 5, not 0 = -1. In "1 = 1 or 2" the or binds first, 1 or 2 = 3, and 1 = 3 is False. The
    // IIF case would raise Division by zero if "and" evaluated its right side after False.
    const std::pair<const char*, const char*> cases[] = {
        // "and" binds like "*", "or" and "xor" like "+": above comparisons.
        {"1 + 2 and 3", "3"},  // 1 + (2 and 3)
        {"6 and 3", "2"},
        {"6 or 3", "7"},
        {"6 xor 3", "5"},
        {"not 0", "-1"},
        {"not True", "False"},
        {"not 1 = -2", "True"},  // (not 1) = -2
        {"(1 < 2) and (3 > 2)", "True"},
        {"True or False and False", "True"},
        {"(True or False) and False", "False"},
        {"1 = 1 or 2", "False"},  // 1 = (1 or 2)
        {"3 = 1 or 2", "True"},
        {"True xor True", "False"},
        {"IIF(False and (1 div 0 = 0), 'skipped', 'no')", "no"},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(text(QString::fromUtf8(expression)), QString::fromUtf8(expected));
    }
    // Comparisons do not chain, so an unparenthesised condition is a syntax error, as in Pascal.
    EXPECT_THROW(Expression::compile("1 < 2 and 3 > 2"), ReportError);
}

TEST(ExpressionLimits, NestingIsBoundedWhenCompiling) {
    // 7,000 parentheses in one text overflowed the stack while it was read.
    const QString parens = QString(7000, '(') + "1" + QString(7000, ')');
    // Unary minus, not and nested calls count as levels just as parentheses do, and each throws
    // ExpressionTooDeep at compile time.
    EXPECT_THROW(Expression::compile(parens), ExpressionTooDeep);
    EXPECT_THROW(Expression::compile(QString(7000, '-') + "1"), ExpressionTooDeep);
    EXPECT_THROW(Expression::compile(QString("not ").repeated(7000) + "1"), ExpressionTooDeep);
    EXPECT_THROW(Expression::compile(QString("Trim(").repeated(7000) + "'x'" + QString(7000, ')')), ExpressionTooDeep);
    // A long flat chain builds a deep tree, which evaluating and freeing would walk recursively.
    EXPECT_THROW(Expression::compile("1" + QString("+1").repeated(100000)), ExpressionTooDeep);

    // Two below the limit must still compile and evaluate. The chain of ok ones sums to ok.
    const int ok = kMaxExpressionDepth - 2;
    EXPECT_EQ(text(QString(ok, '(') + "1" + QString(ok, ')')), "1");
    EXPECT_EQ(text("1" + QString("+1").repeated(ok - 1)), QString::number(ok));

    // The message must name the limit that was exceeded.
    try {
        Expression::compile(parens);
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("nested more than")) << e.message().toStdString();
    }
    // A template reports the depth failure through tooDeep() instead of throwing, and an ordinary
    // syntax error is not counted as too deep.
    EXPECT_TRUE(TextTemplate("Total: [" + parens + "]").tooDeep());
    EXPECT_FALSE(TextTemplate("Total: [1 +]").tooDeep());
}

TEST(ExpressionLimits, CharacterCodesBeyondSixteenBitsBecomeSurrogatePairs) {
    // #70000 asserted in debug builds and silently became another character in release ones.
    EXPECT_EQ(evaluate("#70000").toString(), QString::fromUcs4(U"\U00011170", 1));
    // 70000 is 0x11170, above 0xFFFF, so the QString holds a surrogate pair of two UTF-16 units.
    EXPECT_EQ(evaluate("#70000").toString().size(), 2);
    EXPECT_EQ(evaluate("#65601").toString(), QString::fromUcs4(U"\U00010041", 1));
    // 65601 is 0x10041, and dropping the bits above 16 would leave 0x41, which is "A".
    EXPECT_NE(evaluate("#65601").toString(), "A");
    // 1114111 is 0x10FFFF, the highest Unicode code point, and adjacent codes concatenate.
    EXPECT_EQ(evaluate("#1114111").toString(), QString::fromUcs4(U"\U0010FFFF", 1));
    EXPECT_EQ(evaluate("#65#66").toString(), "AB");
    // 1114112 is one past Unicode, and the twenty-digit code overflows 64 bits. 4294967361 is 2^32
    // + 65, which a 32-bit truncation would turn into "A". All three are rejected when compiling.
    for (const char* bad : {"#1114112", "#99999999999999999999", "#4294967361"}) {
        SCOPED_TRACE(bad);
        try {
            Expression::compile(QString::fromUtf8(bad));
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("out of range")) << e.message().toStdString();
        }
    }
}

TEST(ExpressionLimits, DisplayFormatWidthAndPrecisionAreBounded) {
    const QLocale c = QLocale::c();
    // %2147483647d overflowed while the width was read and then asked for gigabytes.
    for (const char* format :
         {"%2147483647d", "%99999999999999999999d", "%.2147483647f", "%1.4294967297n", "%256s", "%-300d"}) {
        SCOPED_TRACE(format);
        try {
            values::formatPrintf(QString::fromUtf8(format), 42, c);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("width or precision above 255")) << e.message().toStdString();
        }
    }
    // 255 is the largest width allowed and pads 7 to exactly 255 characters.
    EXPECT_EQ(values::formatPrintf("%255d", 7, c).size(), 255);
    EXPECT_EQ(values::formatPrintf("%.255f", 1.5, c).left(6), "1.5000");
    // %d keeps every digit of a 64-bit integer. A double too big for 64 bits throws instead of
    // converting, for %x as well.
    EXPECT_EQ(values::formatPrintf("%d", qlonglong(9007199254740993LL), c), "9007199254740993");
    EXPECT_THROW(values::formatPrintf("%d", 1e300, c), ReportError);
    EXPECT_THROW(values::formatPrintf("%x", -1e19, c), ReportError);
    // %x prints upper-case hexadecimal.
    EXPECT_EQ(values::formatPrintf("%x", 255, c), "FF");
    // Picture formats with more decimals than a double holds, and values that are no number.
    EXPECT_EQ(values::formatFloat("0." + QString(1000, '0'), 1.5, c).size(), 32);
    const QString big = values::formatFloat("#,##0.00", 1e300, c);
    // The double nearest to 1e300 is slightly above it, so the sixth digit group starts with 05
    // instead of zeros.
    EXPECT_TRUE(big.startsWith("1,000,000,000,000,000,05")) << big.left(30).toStdString();
    EXPECT_TRUE(big.endsWith(".00")) << big.right(30).toStdString();
    // NaN and infinity become upper-case words rather than digits.
    EXPECT_EQ(values::formatFloat("0.00", std::nan(""), c), "NAN");
    EXPECT_EQ(values::formatFloat("0.00", -HUGE_VAL, c), "-INF");
}
