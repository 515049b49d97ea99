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
