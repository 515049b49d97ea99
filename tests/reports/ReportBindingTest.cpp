/*
 * Tests the report binding, which loads a template, builds the master and detail queries from its
 * SQL and SubSQL variables plus an optional filter and sort, opens them and links them to the two
 * data sources. A run is InitializeReport, then prepare, then FinishRun, which closes both
 * queries. SetUp seeds Ann with a closed and an open interval, Bob with one on the same day and
 * Cleo with one twenty days earlier. A true Hours variable swaps the queries for a computed hours
 * dataset. Store errors show as warnings while the run goes on, but an unreadable template throws
 * AppError.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "ReportsFixture.h"
#include "data/DayCount.h"
#include "reportengine/ReportError.h"

namespace {

// field(name) builds a memo text bound to a master field, e.g. field("day") gives
// [frxDBDataset1."day"].
const QString kField = QStringLiteral("[frxDBDataset1.\"%1\"]");
QString field(const char* name) { return kField.arg(QLatin1String(name)); }

class ReportBindingTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ann = addEmployee("Ann Baker");
        bob = addEmployee("Bob Chen");
        cleo = addEmployee("Cleo Diaz");
        const QDate day(2026, 3, 10);
        addInterval(ann, QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(12, 30)));
        addInterval(bob, QDateTime(day, QTime(9, 0)), QDateTime(day, QTime(17, 0)));
        addInterval(cleo, QDateTime(day.addDays(-20), QTime(9, 0)), QDateTime(day.addDays(-20), QTime(10, 0)));
        // An interval with no end, so its time_out comes back invalid.
        addInterval(ann, QDateTime(day.addDays(1), QTime(7, 0)), QDateTime());
    }

    // Writes Audit.fr3 with the given SQL, no title and three columns: name, day and the start
    // time through FormatTime.
    QString auditTemplate(const QString& sql) {
        return writeTemplate(
            "Audit.fr3",
            {{{"SQL", sql}}, {}, {field("employee_name"), field("day"), "[FormatTime(<frxDBDataset1.\"time_in\">)]"}});
    }

    qint64 ann = 0, bob = 0, cleo = 0;
};

// The day column formats time_in as year-month-day text, which the date filter compares with
// quoted dates.
const char* kAuditSql =
    "SELECT employees.employee_name, Format([time_in],\"yyyy-mm-dd\") AS day, time_audit.time_in FROM time_audit "
    "INNER JOIN employees ON employees.id = time_audit.employee_id";

TEST_F(ReportBindingTest, TheFilterAndTheSortNarrowTheLowerCasedQuery) {
    const QString file = auditTemplate(kAuditSql);
    // The filter takes the day expression from the template's query, tests it against the range,
    // and ANDs it with one employee_id test per chosen employee, joined by OR.
    const QString filter = binding->BuildReportFilter(
        file, QDate(2026, 3, 10), QDate(2026, 3, 11),
        {{TFilterEntry::Parent::Category, "Employee", ann}, {TFilterEntry::Parent::Category, "Employee", bob}});
    EXPECT_EQ(filter, "Format([time_in],\"yyyy-mm-dd\") BETWEEN '2026-03-10' AND '2026-03-11' AND ((employee_id=" +
                          QString::number(ann) + ") OR (employee_id=" + QString::number(bob) + "))");

    // The stored SQL is lower-cased, then WHERE and ORDER BY are appended as given, so the filter
    // keeps its upper-case BETWEEN.
    binding->InitializeReport(file, filter, "employee_name desc,time_in");
    EXPECT_EQ(dm->qryReport.SQL(),
              QString(kAuditSql).toLower() + " WHERE " + filter + " ORDER BY employee_name desc,time_in");
    ASSERT_TRUE(dm->qryReport.Active());
    ASSERT_TRUE(binding->frxReport1.prepare());
    // Rows for Ann and Bob within the two days, sorted by name descending then time_in; Cleo's
    // earlier interval falls outside the range.
    EXPECT_EQ(preparedRows(),
              (QStringList{"Bob Chen;2026-03-10;09:00", "Ann Baker;2026-03-10;08:00", "Ann Baker;2026-03-11;07:00"}));
    binding->FinishRun();
    EXPECT_FALSE(dm->qryReport.Active());
    EXPECT_FALSE(dm->qrySubReport.Active());
    // After FinishRun both queries are closed and the master source reports eof.
    EXPECT_TRUE(binding->frxDBDataset1.eof()) << "a closed link gives no rows";
    EXPECT_TRUE(scripted->shown.isEmpty());
}

TEST_F(ReportBindingTest, WithoutFilterOrSortTheQueryRunsAsStoredButLowerCased) {
    const QString file = writeTemplate(
        "Plain.fr3", {{{"SQL", "SELECT 'In' AS word, employee_name FROM employees ORDER BY employee_name"}},
                      {},
                      {field("word"), field("employee_name")}});
    EXPECT_EQ(runRows(file), (QStringList{"in;Ann Baker", "in;Bob Chen", "in;Cleo Diaz"}));
    // Lower-casing reaches literals too, so 'In' prints as in.
    EXPECT_EQ(dm->qryReport.SQL(), "select 'in' as word, employee_name from employees order by employee_name");
}

TEST_F(ReportBindingTest, DatesAndTimesArriveAsDatesAndTimes) {
    // Dates and times are stored as day counts; 'g' with 17 digits keeps the fraction intact.
    exec("UPDATE employees SET date_back=" + QString::number(DateToDays(QDate(2026, 4, 2)), 'g', 17) + ", time_left=" +
         QString::number(TimeToDays(QTime(16, 45)), 'g', 17) + ", checked_in=1 WHERE id=" + QString::number(ann));
    const QString file =
        writeTemplate("Types.fr3", {{{"SQL",
                                      "select e.date_back, e.time_left, e.checked_in, t.time_in, t.time_out "
                                      "from employees e inner join time_audit t on t.employee_id = e.id "
                                      "where e.id = " +
                                          QString::number(ann) + " order by t.time_in"}},
                                    {},
                                    {field("date_back")}});
    binding->InitializeReport(file, {}, {});
    reportengine::DataSource& rows = binding->frxDBDataset1;
    rows.first();
    ASSERT_FALSE(rows.eof());
    // Values come back typed as date, time, bool and date-time, and the lookup matches TIME_LEFT
    // to time_left.
    EXPECT_EQ(rows.value("date_back"), QVariant(QDate(2026, 4, 2)));
    EXPECT_EQ(rows.value("TIME_LEFT"), QVariant(QTime(16, 45)));
    EXPECT_EQ(rows.value("checked_in"), QVariant(true));
    EXPECT_EQ(rows.value("time_in"), QVariant(QDateTime(QDate(2026, 3, 10), QTime(8, 0))));
    EXPECT_EQ(rows.value("time_out"), QVariant(QDateTime(QDate(2026, 3, 10), QTime(12, 30))));
    rows.next();
    EXPECT_FALSE(rows.value("time_out").isValid()) << "an open interval has no end";
    rows.next();
    EXPECT_TRUE(rows.eof());
    // Past the last row every value is invalid.
    EXPECT_FALSE(rows.value("time_in").isValid());
    EXPECT_TRUE(rows.hasField("date_back"));
    EXPECT_FALSE(rows.hasField("nothing"));
    binding->FinishRun();
}

// Master and detail: SubSQL runs exactly as written, and the detail band's filter ties employee_id
// to the master row's id.
TEST_F(ReportBindingTest, TheDetailQueryKeepsItsLetterCaseAndFollowsTheMasterByItsFilter) {
    const QString file =
        writeTemplate("Master.fr3", {{{"SQL", "select id, employee_name from employees order by employee_name"},
                                      {"SubSQL",
                                       "SELECT employee_id, 'Visit' AS Kind, Format([time_in],\"yyyy-mm-dd\") AS Day "
                                       "FROM time_audit ORDER BY time_in"}},
                                     {},
                                     {field("employee_name")},
                                     {"[frxDBDataset2.\"Kind\"] [frxDBDataset2.\"Day\"]"},
                                     "<frxDBDataset2.\"employee_id\"> = <frxDBDataset1.\"id\">"});
    // The filter drops Bob, so only Ann and Cleo print, each followed by her visits.
    binding->InitializeReport(file, "employee_name <> 'Bob Chen'", "employee_name");
    EXPECT_EQ(dm->qrySubReport.SQL(),
              "SELECT employee_id, 'Visit' AS Kind, Format([time_in],\"yyyy-mm-dd\") AS Day FROM time_audit ORDER BY "
              "time_in");
    ASSERT_TRUE(binding->frxReport1.prepare());
    EXPECT_EQ(preparedRows(),
              (QStringList{"Ann Baker", "Visit 2026-03-10", "Visit 2026-03-11", "Cleo Diaz", "Visit 2026-02-18"}));
    binding->FinishRun();
}

// Without SubSQL the detail query is closed even if it was open before, yet frxDBDataset2 still
// points to it and is registered in the report.
TEST_F(ReportBindingTest, WithoutSubSqlTheDetailQueryStaysClosedButBound) {
    const QString file = auditTemplate(kAuditSql);
    dm->qrySubReport.SetSQL("select 1");
    dm->qrySubReport.Open();
    binding->InitializeReport(file, {}, {});
    EXPECT_TRUE(dm->qryReport.Active());
    EXPECT_FALSE(dm->qrySubReport.Active());
    EXPECT_EQ(binding->frxDBDataset2.QueryDataSet(), &dm->qrySubReport);
    EXPECT_EQ(binding->frxReport1.dataSource("frxDBDataset2"), &binding->frxDBDataset2);
    binding->FinishRun();
}

// A failing master query yields one warning whose text starts with the error header and names the
// table; the detail query still opens and the report prepares with no rows.
TEST_F(ReportBindingTest, ARejectedQueryIsShownAndTheRunGoesOn) {
    const QString file = writeTemplate(
        "Broken.fr3", {{{"SQL", "select * from no_such_table"}, {"SubSQL", "select employee_name from employees"}},
                       {"Title"},
                       {field("employee_name")}});
    scripted->expectMessages(1);
    binding->InitializeReport(file, {}, {});
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Warning");
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("ADO Error 1 of 1:"))
        << scripted->lastMessage()->text.toStdString();
    EXPECT_TRUE(scripted->lastMessage()->text.contains("no_such_table"));
    EXPECT_FALSE(dm->qryReport.Active());
    EXPECT_TRUE(dm->qrySubReport.Active()) << "the detail query still opens";
    ASSERT_TRUE(binding->frxReport1.prepare());
    EXPECT_TRUE(preparedRows().isEmpty());
    binding->FinishRun();
}

// A plain delete and a delete inside a WITH are both refused with messages mentioning readonly,
// and neither query opens.
TEST_F(ReportBindingTest, ATemplatesQueriesOnlyRead) {
    const QString file =
        writeTemplate("Crafted.fr3",
                      {{{"SQL", "delete from employees"},
                        {"SubSQL", "with gone as (select id from time_audit) delete from time_audit where id in gone"}},
                       {"x"},
                       {field("employee_name")}});
    scripted->expectMessages(2);
    binding->InitializeReport(file, {}, {});
    ASSERT_EQ(scripted->messageCount(), 2);
    for (const QString& text : scripted->messages()) EXPECT_TRUE(text.contains("readonly")) << text.toStdString();
    EXPECT_FALSE(dm->qryReport.Active());
    EXPECT_FALSE(dm->qrySubReport.Active());
    binding->FinishRun();
    EXPECT_EQ(value("SELECT count(*) FROM employees").toInt(), 3);
    EXPECT_EQ(value("SELECT count(*) FROM time_audit").toInt(), 4);
    // Writing works again afterwards.
    addEmployee("Dan Evans");
    // After FinishRun the store accepts writes again.
    EXPECT_EQ(value("SELECT count(*) FROM employees").toInt(), 4);
}

// The store rejects the query built with the filter; one warning is shown and the master stays
// closed.
TEST_F(ReportBindingTest, AFilterTheStoreRejectsIsShownToo) {
    const QString file = writeTemplate(
        "Sub.fr3", {{{"SQL", "select * from (select * from time_audit where id > 0) as t"}}, {}, {field("id")}});
    scripted->expectMessages(1);
    binding->InitializeReport(file, "no_such_column = 1", {});
    EXPECT_EQ(dm->qryReport.SQL(),
              "select * from (select * from time_audit where id > 0) as t AND no_such_column = 1 ");
    EXPECT_EQ(scripted->messageCount(), 1);
    EXPECT_FALSE(dm->qryReport.Active());
    binding->FinishRun();
}

TEST_F(ReportBindingTest, AnHoursReportIgnoresItsQueryTheFilterAndTheSort) {
    // The clock is set to the evening of the seeded day, so day, week and month totals count the
    // same intervals.
    services.clock().now = QDateTime(QDate(2026, 3, 10), QTime(18, 0));
    const QString file = writeTemplate(
        "Hours.fr3",
        {{{"SQL", "select * from no_such_table"}, {"SubSQL", "select * from nothing_either"}, {"Hours", "true"}},
         {},
         {"[frxDBDataset1.\"EmployeeName\"]", "[frxDBDataset1.\"DayHoursWorked\"]",
          "[frxDBDataset1.\"WeekHoursWorked\"]", "[frxDBDataset1.\"MonthHoursWorked\"]",
          "[frxDBDataset1.\"DayHoursAway\"]"}});
    // With Hours true the binding ignores SQL, SubSQL, filter and sort, shows nothing and binds
    // the master source to the hours dataset.
    binding->InitializeReport(file, "broken filter", "broken sort");
    EXPECT_TRUE(scripted->shown.isEmpty());
    EXPECT_FALSE(dm->qryReport.Active());
    EXPECT_FALSE(dm->qrySubReport.Active());
    EXPECT_EQ(binding->frxDBDataset1.HoursDataSet(), &dm->cdsTempHours);
    ASSERT_TRUE(binding->frxReport1.prepare());
    // Ann 4.5 h (to the even neighbour: 4), Bob 8 h; Cleo's interval lies in the previous month.
    EXPECT_EQ(preparedRows(), (QStringList{"Ann Baker;4;4;4;", "Bob Chen;8;8;8;", "Cleo Diaz;0;0;0;"}));
    binding->FinishRun();

    // The next ordinary report binds the master link to the query again.
    EXPECT_EQ(runRows(auditTemplate(kAuditSql), {}, "time_in").size(), 4);
    EXPECT_EQ(binding->frxDBDataset1.QueryDataSet(), &dm->qryReport);
}

TEST_F(ReportBindingTest, HoursFalseOrZeroRunsAnOrdinaryReport) {
    // Values that are not true, including an empty one, all run the stored query.
    for (const char* hours : {"False", "0", "no", ""}) {
        const QString file = writeTemplate(
            "NotHours.fr3", {{{"SQL", "select employee_name from employees order by employee_name"}, {"Hours", hours}},
                             {},
                             {field("employee_name")}});
        EXPECT_EQ(runRows(file), (QStringList{"Ann Baker", "Bob Chen", "Cleo Diaz"})) << hours;
    }
}

// StoredTextIsTrue accepts True in any letter case or any non-zero number; quoted text, a leading
// space, yes and empty are false.
TEST(StoredTextIsTrueTest, TrueOrANumberButZero) {
    const std::pair<const char*, bool> cases[] = {
        {"True", true}, {"TRUE", true}, {"true", true}, {"1", true},    {"-2.5", true},    {"False", false},
        {"0", false},   {"0.0", false}, {"", false},    {"yes", false}, {"'True'", false}, {" True", false}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(StoredTextIsTrue(text), expected) << text;
}

TEST_F(ReportBindingTest, TheRunVariablesAreWrittenAsQuotedTexts) {
    services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(14, 5, 9));
    // The default locale fixes the formats below: day/month/year dates and the pound sign.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString file = writeTemplate("Vars.fr3", {{{"SQL", ""}, {"varSystemDate", "''"}},
                                                    {"[varSystemDate]|[varDateTime]|[varCurrencyStr]|[Date]"}});
    binding->InitializeReport(file, {}, {});
    // Run variables hold quoted texts, and printing them yields the text without quotes, as the
    // prepared output shows.
    EXPECT_EQ(binding->frxReport1.variableText("varSystemDate").toString(), "'11/03/2026'");
    EXPECT_EQ(binding->frxReport1.variableText("varDateTime").toString(), "'11/03/2026 14:05:09'");
    EXPECT_EQ(binding->frxReport1.variableText("varCurrencyStr").toString(), "'£'");
    EXPECT_FALSE(dm->qryReport.Active()) << "an empty query opens nothing";
    // WriteDateRangeVariables adds varDateFrom and varDateTo in the same quoted form.
    binding->WriteDateRangeVariables(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(binding->frxReport1.variableText("varDateFrom").toString(), "'01/03/2026'");
    EXPECT_EQ(binding->frxReport1.variableText("varDateTo").toString(), "'31/03/2026'");
    ASSERT_TRUE(binding->frxReport1.prepare());
    EXPECT_TRUE(reportengine::plainText(binding->frxReport1.prepared()).contains("11/03/2026|11/03/2026 14:05:09|£|"));
    binding->FinishRun();
}

// GetReportSQL loads the template into the report and returns its SQL lower-cased, or empty when
// there is none; a missing file leaves the report empty without an error.
TEST_F(ReportBindingTest, GetReportSqlLoadsTheTemplateAndLowerCasesItsQuery) {
    const QString file =
        writeTemplate("Upper.fr3", {{{"SQL", "SELECT Name FROM T WHERE x='ABC'"}, {"Extra", "1"}}, {"x"}});
    EXPECT_EQ(binding->GetReportSQL(file), "select name from t where x='abc'");
    EXPECT_TRUE(binding->frxReport1.hasVariable("Extra"));
    EXPECT_EQ(binding->GetReportSQL(writeTemplate("NoSql.fr3", {{{"Other", "1"}}, {"x"}})), "");
    // A missing file empties the report without an error.
    EXPECT_EQ(binding->GetReportSQL(dataFolder() + "missing.fr3"), "");
    EXPECT_FALSE(binding->frxReport1.hasVariable("Other"));
    EXPECT_TRUE(binding->frxReport1.reportTemplate().pages.empty());
}

// An unreadable template throws AppError whose message contains the path and leaves the report
// empty; InitializeReport throws the same.
TEST_F(ReportBindingTest, AnUnreadableTemplateIsAnErrorNamingTheFile) {
    const QString file = dataFolder() + "Broken.fr3";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("this is no template");
    out.close();
    try {
        binding->GetReportSQL(file);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    }
    EXPECT_TRUE(binding->frxReport1.reportTemplate().pages.empty());
    EXPECT_THROW(binding->InitializeReport(file, {}, {}), AppError);
}

// A directory with the template extension gives empty SQL, like a missing file.
TEST_F(ReportBindingTest, AFolderIsNoTemplate) {
    QDir(dataFolder()).mkdir("Folder.fr3");
    EXPECT_EQ(binding->GetReportSQL(dataFolder() + "Folder.fr3"), "");
}

// StartNewReport drops the previous template's variables and opens the default time_audit query on
// the master source; CloseQueries closes it.
TEST_F(ReportBindingTest, ANewReportRunsOverTheTimeAudit) {
    binding->GetReportSQL(auditTemplate(kAuditSql));
    binding->StartNewReport();
    EXPECT_TRUE(binding->frxReport1.reportTemplate().variables.empty());
    EXPECT_EQ(dm->qryReport.SQL(), "SELECT * From time_audit");
    EXPECT_TRUE(dm->qryReport.Active());
    EXPECT_EQ(binding->frxDBDataset1.QueryDataSet(), &dm->qryReport);
    binding->CloseQueries();
}

}  // namespace
