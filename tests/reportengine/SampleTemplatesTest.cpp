/*
 * Loads every .fr3 template in the source tree's Reports folder and prepares it against an
 * in-memory table named frxDBDataset1, checking that nothing is unsupported and that the data and
 * a page footer appear. A second test checks that the time-audit query variable is stored as
 * quoted text.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "ReportFixtures.h"
#include "reportengine/Report.h"

using namespace reportengine;

namespace {

QString reportsFolder() { return QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports"); }

// One row holding every field the shipped templates read, so each of them can be prepared.
TableDataSource oneRowOfEverything() {
    // The second row leaves several date and time fields empty or null, so the templates also meet
    // missing values.
    TableDataSource t({"employee_name", "checked_in", "time_left", "time_back", "date_back", "comment", "time_in",
                       "time_out", "hours", "EmployeeName", "DayHoursWorked", "WeekHoursWorked", "MonthHoursWorked"});
    t.addRow({"Ann", 0, 0.5, 0.625, 45000.0, "Back soon", 45000.3, 45000.5, 4.8, "Ann", 4, 20, 80});
    t.addRow({"Bob", 1, 0.0, 0.0, -693593.0, "", 45000.35, QVariant(), QVariant(), "Bob", 5, 25, 90});
    return t;
}

}  // namespace

TEST(SampleTemplates, LoadAndPrepareWithoutErrors) {
    const QStringList files = QDir(reportsFolder()).entryList({"*.fr3"}, QDir::Files);
    // Requiring at least three files keeps an empty folder from letting the loop pass with nothing
    // checked.
    ASSERT_GE(files.size(), 3);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TableDataSource data = oneRowOfEverything();
        Report report;
        report.loadFromFile(reportsFolder() + "/" + file);
        EXPECT_TRUE(report.reportTemplate().unsupportedItems().isEmpty());
        // Each template is expected to declare either an SQL or an Hours variable.
        EXPECT_TRUE(report.hasVariable("SQL") || report.hasVariable("Hours"));
        report.setDataSource("frxDBDataset1", &data);
        ASSERT_NO_THROW(report.prepare());
        const QStringList texts = fixtures::allTexts(report.prepared());
        EXPECT_TRUE(texts.contains("Ann")) << texts.join(" | ").toStdString();
        // Each template must fit on one page and show a "Page N of M" footer.
        EXPECT_TRUE(texts.contains("Page 1 of 1"));
    }
}

TEST(SampleTemplates, TimeAuditQueryIsStoredAsATextConstant) {
    Report report;
    report.loadFromFile(reportsFolder() + "/TimeAudit.fr3");
    const QString sql = report.variableText("SQL").toString();
    // The query is kept inside single quotes, as a text constant rather than an expression.
    EXPECT_TRUE(sql.startsWith("'select ") && sql.endsWith("'"));
    EXPECT_TRUE(sql.contains("from time_audit"));
}
