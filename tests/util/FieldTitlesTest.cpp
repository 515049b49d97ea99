/*
 * FieldTitle turns a column name into a title: underscores become spaces, only the first letter
 * stays upper-case, a trailing "_id" is dropped, and "id" alone becomes "Number".
 */
#include <gtest/gtest.h>

#include "util/FieldTitles.h"

TEST(FieldTitlesTest, ColumnNamesReadAsTitles) {
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"employee_name", "Employee name"}, {"time_in", "Time in"},     {"employee_id", "Employee"},
        {"employee_to_id", "Employee to"},  {"id", "Number"},           {"ID", "Number"},
        {"hours", "Hours"},                 {"DATE_BACK", "Date back"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldTitle(c.name), c.title) << c.name;
}
