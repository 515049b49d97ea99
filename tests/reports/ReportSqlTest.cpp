/*
 * Checks the text helpers that build report SQL. They decide where a WHERE condition goes, add a
 * sort, read the select list and a field's table prefix, limit a probe query to one row, build a
 * date-and-id filter and split a sort text. Five helpers are checked by parameterised suites over
 * small case structs, each case giving the inputs and the exact expected text, so a change to
 * spacing or keyword matching shows up as a string mismatch. Plain tests cover the rest and join
 * BuildReportFilter with AddWhereCondition to show the filter in a finished query.
 */
#include <gtest/gtest.h>

#include "reports/ReportSql.h"

namespace {

// One case for the two-string helpers: the query, the text to add (a condition or a sort) and the
// exact result, whose blanks are part of what is checked.
struct TextCase {
    const char* query;
    const char* argument;
    const char* expected;
};

// gtest finds this PrintTo by argument-dependent lookup in the case's namespace and uses it to
// name a failing parameter; the expected text is left out because EXPECT_EQ already prints it.
void PrintTo(const TextCase& c, std::ostream* os) { *os << "«" << c.query << "» + «" << c.argument << "»"; }

class AddWhereConditionTest : public testing::TestWithParam<TextCase> {};

// The expected texts fit an insert of " WHERE C " just before the keyword, so "time_audit order
// by" becomes "time_audit  WHERE C order by", with two blanks because the blank before "order"
// stays.
TEST_P(AddWhereConditionTest, InsertsTheConditionWhereTheKeywordsSay) {
    const TextCase& c = GetParam();
    EXPECT_EQ(AddWhereCondition(c.query, c.argument).toStdString(), std::string(c.expected));
}

// An empty condition returns the query unchanged, while an empty query still gets " WHERE C" with
// its leading blank. Once a WHERE exists anywhere, the word becomes AND, but the place is still
// chosen by GROUP BY, HAVING or ORDER BY, or the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddWhereConditionTest,
    testing::Values(
        TextCase{"select * from time_audit", "", "select * from time_audit"},
        TextCase{"select * from time_audit", "C", "select * from time_audit WHERE C"}, TextCase{"", "C", " WHERE C"},
        // Before ORDER BY: two blanks before WHERE, one after the condition.
        TextCase{"select * from time_audit order by time_in", "C",
                 "select * from time_audit  WHERE C order by time_in"},
        // An existing WHERE without anything after it: appended with AND and a trailing blank.
        TextCase{"select a from t where x=1", "C", "select a from t where x=1 AND C "},
        TextCase{"select a, count(*) from t group by a", "C", "select a, count(*) from t  WHERE C group by a"},
        TextCase{"select a from t where x=1 group by a", "C", "select a from t where x=1  AND C group by a"},
        // HAVING without GROUP BY: before HAVING; GROUP BY wins over HAVING and ORDER BY.
        TextCase{"select a from t having count(*)>1", "C", "select a from t  WHERE C having count(*)>1"},
        TextCase{"select a from t group by a having count(*)>1 order by a", "C",
                 "select a from t  WHERE C group by a having count(*)>1 order by a"},
        TextCase{"select a from t where b=1 order by a", "C", "select a from t where b=1  AND C order by a"},
        // Keywords in any letter case count; the condition and the query keep theirs.
        TextCase{"select a from t Where x=1", "c=1", "select a from t Where x=1 AND c=1 "},
        TextCase{"SELECT A FROM T ORDER BY A", "c", "SELECT A FROM T  WHERE c ORDER BY A"},
        // A keyword not followed by exactly one blank is not found.
        TextCase{"select a from t WHERE(x=1)", "C", "select a from t WHERE(x=1) WHERE C"},
        TextCase{"select a from t where\nx=1", "C", "select a from t where\nx=1 WHERE C"},
        TextCase{"select a from t order by\na", "C", "select a from t order by\na WHERE C"},
        // The first WHERE anywhere (a sub-query's too) decides the separator, not the place.
        TextCase{"select a from t where a in (select b from u where c=1) order by a", "C",
                 "select a from t where a in (select b from u where c=1)  AND C order by a"},
        TextCase{"select a from (select b from u where c=1) as x", "C",
                 "select a from (select b from u where c=1) as x AND C "},
        // Keywords inside strings count too.
        TextCase{"select 'group by ' as g from t", "C", "select ' WHERE C group by ' as g from t"},
        // A keyword at the very start.
        TextCase{"order by a", "C", " WHERE C order by a"}));

class AddOrderByTest : public testing::TestWithParam<TextCase> {};

// Without ORDER BY, " ORDER BY " and the sort are appended. With one, the sort is looked for
// case-insensitively in the text after ORDER BY and, if absent, appended after ", " with a
// trailing blank.
TEST_P(AddOrderByTest, AppendsTheSortUnlessItIsThere) {
    const TextCase& c = GetParam();
    EXPECT_EQ(AddOrderBy(c.query, c.argument).toStdString(), std::string(c.expected));
}

// "b,c" is looked for as one text, so it is not found after "ORDER BY a desc" and ", b,c " is
// added. In the last case "order by" followed by a newline is not recognised, so a second ORDER BY
// is appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddOrderByTest,
    testing::Values(TextCase{"select * from t", "", "select * from t"},
                    TextCase{"select * from t", "time_in", "select * from t ORDER BY time_in"},
                    TextCase{"", "a,b", " ORDER BY a,b"},
                    TextCase{"select * from t order by time_in", "time_in", "select * from t order by time_in"},
                    // Found as a substring anywhere after ORDER BY.
                    TextCase{"select * from t order by time_in", "time", "select * from t order by time_in"},
                    TextCase{"select * from t order by time_in", "TIME_IN", "select * from t order by time_in"},
                    TextCase{"select * from t order by time_in", "employee_id",
                             "select * from t order by time_in, employee_id "},
                    // Only the text after ORDER BY counts.
                    TextCase{"select employee_id from t order by time_in", "employee_id",
                             "select employee_id from t order by time_in, employee_id "},
                    TextCase{"select * from t ORDER BY a desc", "b,c", "select * from t ORDER BY a desc, b,c "},
                    TextCase{"select * from t order by\na", "a", "select * from t order by\na ORDER BY a"}));

// " AND " is placed only between two non-empty sides; an empty side yields the other unchanged, so
// joining onto an empty text never leaves a leading AND.
TEST(AddAndConditionTest, JoinsOnlyWhatIsThere) {
    EXPECT_EQ(AddAndCondition("", ""), "");
    EXPECT_EQ(AddAndCondition("a", ""), "a");
    EXPECT_EQ(AddAndCondition("", "b"), "b");
    EXPECT_EQ(AddAndCondition("a", "b"), "a AND b");
}

class ExtractSelectListTest : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// The result is the text after the first "select " up to the first "from" after it, matched in any
// case and keeping the blank before FROM: "select a, b from t" gives "a, b ".
TEST_P(ExtractSelectListTest, CopiesUpToTheFirstFrom) {
    EXPECT_EQ(ExtractSelectList(GetParam().first).toStdString(), std::string(GetParam().second));
}

// "select" must be followed by a blank. With a newline after it, or with no SELECT at all as in
// the update, the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractSelectListTest,
    testing::Values(std::pair{"select a, b from t", "a, b "}, std::pair{"SELECT * FROM t", "* "},
                    std::pair{"Select Name, Id From t", "Name, Id "},
                    // Stops at "from" inside a longer word.
                    std::pair{"SELECT fromdate, x FROM t", ""}, std::pair{"select datefrom, x from t", "date"},
                    // Without FROM the last character is never copied.
                    std::pair{"SELECT a,b", "a,"}, std::pair{"select ", ""}, std::pair{"update t set a=1", ""},
                    // The first SELECT anywhere.
                    std::pair{"insert into u select a from t", "a "}, std::pair{"select\na from t", ""}));

// Case for FieldTableQualifier: the query, the bare field name and the prefix expected in front of
// it.
struct QualifierCase {
    const char* query;
    const char* field;
    const char* expected;
};

class FieldTableQualifierTest : public testing::TestWithParam<QualifierCase> {};

// The select list is searched in any case for ".field". The result is the lower-cased text from
// the last blank or comma before it up to the dot, so "SELECT Time_Audit.Employee_ID" gives
// "time_audit.". Without a dot in front, or with the field only after FROM, the result is empty.
TEST_P(FieldTableQualifierTest, TakesThePrefixBeforeTheField) {
    const QualifierCase& c = GetParam();
    EXPECT_EQ(FieldTableQualifier(c.query, c.field).toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTableQualifierTest,
    testing::Values(QualifierCase{"select time_audit.employee_id, employees.employee_name from time_audit",
                                  "employee_id", "time_audit."},
                    QualifierCase{"select * from time_audit", "employee_id", ""},
                    QualifierCase{"select employee_id from time_audit", "employee_id", ""},
                    QualifierCase{"SELECT Time_Audit.Employee_ID FROM time_audit", "employee_id", "time_audit."},
                    QualifierCase{"select a,t.employee_id from t", "employee_id", "t."},
                    // Only blank and comma end the prefix.
                    QualifierCase{"select count(time_audit.employee_id) from time_audit", "employee_id",
                                  "count(time_audit."},
                    // The first ".field" wins, also as the start of a longer name.
                    QualifierCase{"select x.employee_id_old, y.employee_id from t", "employee_id", "x."},
                    // A field after FROM is not in the select list.
                    QualifierCase{"select a from t where t.employee_id=1", "employee_id", ""}));

// A "top " anywhere in the query, even in a sub-query, leaves it unchanged; otherwise "top 1 "
// goes right after the first "select ", before DISTINCT too. An empty query, or "select" followed
// by a newline, is returned as is.
TEST(MakeFieldProbeQueryTest, LimitsTheFirstSelectToOneRow) {
    EXPECT_EQ(MakeFieldProbeQuery("select * from t"), "select top 1 * from t");
    EXPECT_EQ(MakeFieldProbeQuery("select distinct a from t"), "select top 1 distinct a from t");
    EXPECT_EQ(MakeFieldProbeQuery("select top 5 a from t"), "select top 5 a from t");
    EXPECT_EQ(MakeFieldProbeQuery("select a from t where b in (select top 1 c from u)"),
              "select a from t where b in (select top 1 c from u)");
    EXPECT_EQ(MakeFieldProbeQuery("select a from t where b in (select c from u)"),
              "select top 1 a from t where b in (select c from u)");
    EXPECT_EQ(MakeFieldProbeQuery(""), "");
    EXPECT_EQ(MakeFieldProbeQuery("select\na from t"), "select\na from t");
}

// selected holds the filter-tree entries in the order they were picked, an order the expected id
// part keeps.
struct FilterCase {
    const char* query;
    QList<TFilterEntry> selected;
    const char* expected;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << "«" << c.query << "»"; }

// A category-level entry captioned exactly "Employee" adds an employee id condition; "employee" in
// lower case adds nothing, as a case below shows.
TFilterEntry Employee(qint64 id) { return {TFilterEntry::Parent::Category, "Employee", id}; }
// The same for "Resource", which only adds a condition when the query names resources.
TFilterEntry Resource(qint64 id) { return {TFilterEntry::Parent::Category, "Resource", id}; }

class BuildReportFilterTest : public testing::TestWithParam<FilterCase> {};

// The range is fixed to 1 to 31 May 2020 so that DATE(col) can spell the expected date part.
TEST_P(BuildReportFilterTest, BuildsTheDateAndIdParts) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(BuildReportFilter(c.query, QDate(2020, 5, 1), QDate(2020, 5, 31), c.selected).toStdString(),
              std::string(c.expected));
}

// Adjacent string literals join, so DATE("time_in") " AND ..." forms one expected literal with the
// column inside the brackets.
#define DATE(col) "Format([" col "],\"yyyy-mm-dd\") BETWEEN '2020-05-01' AND '2020-05-31'"

// Expected date columns: time_audit gives time_in for "*" or a named time_in, time_out when only
// that is named, otherwise none; employees gives date_back, messages time_sent, users last_in or
// last_out; resources alone, or an empty query, give none. The ids follow after " AND ", joined
// with OR inside double parentheses.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildReportFilterTest,
    testing::Values(
        FilterCase{"select * from time_audit",
                   {Employee(5), Employee(7)},
                   DATE("time_in") " AND ((employee_id=5) OR (employee_id=7))"},
        FilterCase{"select * from time_audit", {}, DATE("time_in")},
        // The column chosen by the first rule that matches.
        FilterCase{"select id, time_out from time_audit", {}, DATE("time_out")},
        FilterCase{"select time_in, time_out from time_audit", {}, DATE("time_in")},
        FilterCase{"select id from time_audit", {}, ""},
        FilterCase{"select employee_name from employees", {}, DATE("date_back")},
        // "employees" is tested before "messages".
        FilterCase{"select subject, employee_name from messages inner join employees on x", {}, DATE("date_back")},
        FilterCase{"select subject from messages", {}, DATE("time_sent")},
        FilterCase{"select login_name, last_in from users", {}, DATE("last_in")},
        FilterCase{"select login_name, last_out from users", {}, DATE("last_out")},
        FilterCase{"select login_name from users", {}, ""}, FilterCase{"select resource_name from resources", {}, ""},
        FilterCase{"", {Employee(1), Resource(2)}, ""},
        // The stored query is compared in lower case.
        FilterCase{"SELECT * FROM Time_Audit", {}, DATE("time_in")},
        // Id columns: qualified from the select list when the query qualifies them.
        FilterCase{"select time_audit.employee_id, time_audit.time_in from time_audit",
                   {Employee(3)},
                   DATE("time_in") " AND ((time_audit.employee_id=3))"},
        FilterCase{"select employees.id, employee_name from employees",
                   {Employee(4)},
                   DATE("date_back") " AND ((employees.id=4))"},
        FilterCase{"select subject, employee_from_id from messages",
                   {Employee(4)},
                   DATE("time_sent") " AND ((employee_from_id=4))"},
        FilterCase{"select subject from messages", {Employee(4)}, DATE("time_sent") " AND ((employee_to_id=4))"},
        FilterCase{"select resource_name from resources",
                   {Resource(2), Resource(9)},
                   "((resources.id=2) OR (resources.id=9))"},
        // A time-audit query without "resources" ignores selected resources.
        FilterCase{"select * from time_audit", {Resource(2), Employee(5)}, DATE("time_in") " AND ((employee_id=5))"},
        FilterCase{"select * from time_audit inner join resources on resources.id = time_audit.resource_id",
                   {Resource(2), Employee(5)},
                   DATE("time_in") " AND ((resources.id=2) OR (employee_id=5))"},
        // Entries of the root or without a parent, and unknown captions (case counts), add nothing.
        FilterCase{
            "select * from time_audit",
            {TFilterEntry{TFilterEntry::Parent::Root, "Filters", 1}, TFilterEntry{TFilterEntry::Parent::None, "", 2},
             TFilterEntry{TFilterEntry::Parent::Category, "employee", 3}},
            DATE("time_in")},
        // Selection order is kept.
        FilterCase{"select * from time_audit",
                   {Employee(7), Employee(5)},
                   DATE("time_in") " AND ((employee_id=7) OR (employee_id=5))"}));

// A year of 999 shows the year is padded to four digits, and months and days to two.
TEST(BuildReportFilterTest, WritesDatesAsIsoWithFourDigitYears) {
    EXPECT_EQ(BuildReportFilter("select * from time_audit", QDate(999, 1, 2), QDate(2021, 12, 9), {}),
              "Format([time_in],\"yyyy-mm-dd\") BETWEEN '0999-01-02' AND '2021-12-09'");
}

// The filter starts with the date part and holds its own AND, so AddWhereCondition adds a single
// WHERE and the whole filter becomes one condition.
TEST(BuildReportFilterTest, TheExampleFilterNarrowsTheQuery) {
    const QString filter = BuildReportFilter("select * from time_audit", QDate(2020, 5, 1), QDate(2020, 5, 31),
                                             {Employee(5), Employee(7)});
    EXPECT_EQ(AddWhereCondition("select * from time_audit", filter),
              "select * from time_audit WHERE Format([time_in],\"yyyy-mm-dd\") BETWEEN '2020-05-01' AND '2020-05-31' "
              "AND ((employee_id=5) OR (employee_id=7))");
}

// Commas inside double quotes do not split, a doubled quote inside quotes yields one quote, each
// part is trimmed, and the empty text gives an empty list rather than one empty entry.
TEST(SplitSortTextTest, SplitsAtCommasOutsideQuotes) {
    EXPECT_EQ(SplitSortText(""), QStringList());
    EXPECT_EQ(SplitSortText("employee_name,time_in"), (QStringList{"employee_name", "time_in"}));
    EXPECT_EQ(SplitSortText(" a , b "), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitSortText("\"a,b\",c"), (QStringList{"a,b", "c"}));
    EXPECT_EQ(SplitSortText("\"say \"\"hi\"\"\",x"), (QStringList{"say \"hi\"", "x"}));
}

}  // namespace
