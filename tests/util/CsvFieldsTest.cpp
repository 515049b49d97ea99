/*
 * Checks the CSV helpers: ExtractCSVField reads one field by index, CountCSVFields counts fields,
 * and SplitCSVFields must agree field for field with ExtractCSVField on every line of a large
 * exhaustive set.
 */
#include <gtest/gtest.h>

#include "util/CsvFields.h"

TEST(CsvFieldsTest, ExtractCSVFieldReadsQuotedAndPlainFields) {
    const struct {
        const char* line;
        char separator;
        int index;
        const char* expected;
    } cases[] = {
        {R"(a,"b,c",d)", ',', 0, "a"},
        {R"(a,"b,c",d)", ',', 1, "b,c"},
        {R"(a,"b,c",d)", ',', 2, "d"},
        {R"(a,"b,c",d)", ',', 3, ""},  // beyond the last field
        {R"(a,"x""y",d)", ',', 1, R"(x"y)"},
        {R"(a,"",d)", ',', 1, ""},
        {R"("",b)", ',', 0, ""},
        {R"("x""y")", ',', 0, R"(x"y)"},
        {"  padded \t;x", ';', 0, "padded"},
        {"a;b", ';', 1, "b"},
        {"a,b;c", ';', 0, "a,b"},
        {"a\tb\tc", '\t', 2, "c"},
        {"", ',', 0, ""},
        {"a,b,", ',', 2, ""},
        {",b", ',', 0, ""},
        {R"("a;b";c)", ';', 1, "c"},
        {R"(id,"say ""hi"", then go",3)", ',', 1, R"(say "hi", then go)"},
        {R"(id,"say ""hi"", then go",3)", ',', 2, "3"},
        {"a,b", ',', -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " #" + std::to_string(c.index));
        EXPECT_EQ(ExtractCSVField(c.line, QChar(c.separator), c.index), QString(c.expected));
    }
}

TEST(CsvFieldsTest, CountCSVFieldsCountsSeparatorsOutsideQuotes) {
    const struct {
        const char* line;
        char separator;
        int expected;
    } cases[] = {
        {"", ',', 0},
        {"a", ',', 1},
        {"a,b,c", ',', 3},
        {R"(a,"b,c",d)", ',', 3},
        {R"("x""y",z)", ',', 2},
        {R"(a,"b,c)", ',', 2},
        {",", ',', 2},
        {"a;b,c", ';', 2},
        {" ", ',', 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CountCSVFields(c.line, QChar(c.separator)), c.expected);
    }
}

// The import reads lines with SplitCSVFields; every line must come out as ExtractCSVField reads
// it field by field. All lines of up to 7 characters over the characters that matter (quotes,
// separators, blanks, a tab, a letter), and some whole lines.
TEST(CsvFieldsTest, SplitCSVFieldsReadsEveryLineAsExtractCSVField) {
    // These seed lines cover numbers in quotes, a quoted comma with doubled quotes, blanks next to
    // quotes, an unclosed quote, quote runs, and a line break with a trailing CR.
    QStringList lines = {R"("1","7","","1","45658.2916666667","")",
                         R"(id,"say ""hi"", then go",3)",
                         R"("a ""quoted"" word", "", ,"x",)",
                         R"("unclosed, field,b)",
                         R"(""""",""")",
                         "\"line\nbreak\",b\r"};
    // Five characters at lengths 1 to 7 give 5 + 25 + … + 78125 = 97655 generated lines. Together
    // with their fields this pushes the comparison count past 100000.
    const QString alphabet = QStringLiteral("a\", \t");
    QStringList level = {QString()};
    for (int length = 1; length <= 7; ++length) {
        QStringList next;
        for (const QString& start : std::as_const(level))
            for (const QChar c : alphabet) next.append(start + c);
        lines += next;
        level = next;
    }
    int compared = 0;
    for (const QString& line : std::as_const(lines)) {
        const QStringList fields = SplitCSVFields(line, u',');
        ASSERT_FALSE(fields.isEmpty());
        for (int i = 0; i < fields.size(); ++i, ++compared)
            ASSERT_EQ(fields[i], ExtractCSVField(line, u',', i)) << "line [" << line.toStdString() << "] field " << i;
        // A field beyond the split list must be empty, so a field that Split dropped would show up
        // here unless it were empty.
        ASSERT_EQ(ExtractCSVField(line, u',', int(fields.size())), QString())
            << "line [" << line.toStdString() << "] has more fields";
    }
    EXPECT_GT(compared, 100000);
    // A trailing "" still counts as an empty field.
    EXPECT_EQ(SplitCSVFields(R"(a,"x""y",,"")", u','), QStringList({"a", R"(x"y)", "", ""}));
}
