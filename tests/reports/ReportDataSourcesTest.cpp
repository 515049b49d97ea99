/*
 * Checks TQueryDataSource, which lets the report engine walk the rows of a store query under a
 * template's data set name. The test opens the query and hands it to the source. The Report is
 * loaded from fixture XML, bound to the source by that name and prepared, and the texts of the
 * prepared pages are compared.
 */
#include <gtest/gtest.h>

#include "../reportengine/ReportFixtures.h"
#include "ReportsFixture.h"
#include "data/Query.h"
#include "data/fDM.h"
#include "reportengine/Report.h"
#include "reports/ReportDataSources.h"

namespace {

using fixtures::band;
using fixtures::memo;

class ReportDataSourcesTest : public ReportsTest {};

// One master band prints each name and, through IIF on checked_in, In or Out. The summary counts
// the rows the band walked, so three rows give 3.
QByteArray namesAndPresence() {
    return fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20,
             memo("N", 0, 0, 300, 20,
                  "[frxDBDataset1.\"EMPLOYEE_NAME\"]:[IIF(<frxDBDataset1.\"checked_in\"> = 1, 'In', 'Out')]"),
             "DataSetName=\"frxDBDataset1\"") +
        band("TfrxReportSummary", "S", 200, 20, memo("C", 0, 0, 100, 20, "[COUNT(MasterData1)]")));
}

// The engine walks a query of the store; each preparation reads its rows again from the first.
TEST_F(ReportDataSourcesTest, AReportReadsTheRowsOfAStoreQueryAtEveryPreparation) {
    for (const char* name : {"Ann", "Bob", "Cid"}) addEmployee(name);
    // Every employee but Bob is marked as checked in, which gives the In, Out, In pattern expected
    // below.
    exec("UPDATE employees SET checked_in = CASE WHEN employee_name = 'Bob' THEN 0 ELSE 1 END");
    TQuery& query = dm->qryReport;
    query.SetSQL("SELECT employee_name, checked_in FROM employees ORDER BY employee_name");
    query.Open();
    TQueryDataSource source(&query);
    reportengine::Report report;
    report.loadFromXml(namesAndPresence());
    report.setDataSource("frxDBDataset1", &source);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList({"Ann:In", "Bob:Out", "Cid:In", "3"}));
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(fixtures::allTexts(report.prepared()), QStringList({"Ann:In", "Bob:Out", "Cid:In", "3"}));
    query.Close();
}

TEST_F(ReportDataSourcesTest, AClosedQueryGivesNoRows) {
    addEmployee("Ann");
    TQueryDataSource source(&dm->qryReport);
    // The source is made over a query that was never opened.
    ASSERT_FALSE(dm->qryReport.Active());
    reportengine::Report report;
    report.loadFromXml(fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                                             memo("N", 0, 0, 300, 20, "[x.\"employee_name\"]"), "DataSetName=\"x\"")));
    report.setDataSource("x", &source);
    // Preparing still succeeds and prints nothing rather than failing.
    ASSERT_TRUE(report.prepare());
    EXPECT_TRUE(fixtures::allTexts(report.prepared()).isEmpty());
}

}  // namespace
