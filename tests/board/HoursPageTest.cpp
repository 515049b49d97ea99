/*
 * Checks the hours-worked page: the template's placeholders, the temporary file it is written to,
 * how names are escaped and line ends are written, an empty or missing template, and the shipped
 * template's handling of clock-change nights, overlapping intervals and intervals after midnight.
 * The fixture gives each test its own database in the services' app folder, a fixed date format
 * and a clock fixed to 11 March 2026 at 18:00. addWorker gives an employee one interval starting
 * at 08:00 that day.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ScopedTimeZone.h"
#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "board/HoursPage.h"
#include "data/DayCount.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "settings/Config.h"

namespace {
// A file that cannot be opened reads as empty, so a missing page compares equal to an empty one.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT in this void helper returns only from the helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
}  // namespace

// A data module on a database of the test's own, in a data folder that holds the templates.
class HoursPageTest : public ::testing::Test {
protected:
    ScopedServices services;
    ScopedPrompts prompts;
    TConfig config;
    std::unique_ptr<TDM> dm;

    // Ends with a separator because template and database names are appended directly.
    QString dataFolder() { return services.system().app + "/"; }

    void SetUp() override {
        CreateDatabaseFile(dataFolder() + "presenzo.mdb");
        config.UseDataPath(dataFolder());
        // With this format the page's date for the fixed clock reads 11/03/2026.
        TConfig::SetShortDateFormat("dd/MM/yyyy");
        dm = std::make_unique<TDM>(config);
        ASSERT_TRUE(dm->Connect());
        services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(18, 0));
    }

    // Inserts a checked-in employee, reads its id back by name and records one interval from 08:00
    // lasting hoursToday; 3 gives 08:00 to 11:00.
    void addWorker(const QString& name, double hoursToday) {
        TQuery q(dm->Store());
        q.SetSQL("INSERT INTO employees (employee_name,checked_in) VALUES (:Name,1)");
        q.SetParam("Name", name);
        q.ExecSQL();
        TQuery id(dm->Store());
        id.SetSQL("SELECT id FROM employees WHERE employee_name=:Name");
        id.SetParam("Name", name);
        id.Open();
        const QDateTime start(QDate(2026, 3, 11), QTime(8, 0));
        TQuery interval(dm->Store());
        interval.SetSQL("INSERT INTO time_audit (employee_id,time_in,time_out) VALUES (:Id,:TimeIn,:TimeOut)");
        interval.SetParam("Id", id.AsInteger(0));
        interval.SetParam("TimeIn", DateTimeToDays(start));
        // hoursToday is converted to whole seconds, so any fraction of a second is dropped.
        interval.SetParam("TimeOut", DateTimeToDays(start.addSecs(qint64(hoursToday * 3600))));
        interval.ExecSQL();
    }
};

// Each placeholder is replaced only at its first place and only with matching letter case.
TEST_F(HoursPageTest, PlaceholdersAreReplacedInTheirFirstPlaceOnly) {
    int computed = 0;
    auto rows = [&] {
        ++computed;
        return QString("<tr/>");
    };
    EXPECT_EQ(HoursPageText("%Date% %Date% %HoursWorkedData% %HoursWorkedData%", "11/03/2026", rows),
              "11/03/2026 %Date% <tr/> %HoursWorkedData%");
    EXPECT_EQ(HoursPageText("%date%%hoursworkeddata%", "d", rows), "%date%%hoursworkeddata%");
    // The rows callable ran for each non-empty template, including the one whose placeholders did
    // not match: 1 after the first call, 2 after the second.
    EXPECT_EQ(computed, 2);
    EXPECT_EQ(HoursPageText("", "d", rows), "");
    EXPECT_EQ(computed, 2) << "an empty template computes no hours";
}

TEST_F(HoursPageTest, ThePageListsEveryEmployeeWithEscapedNamesInTheSameTemporaryFileEachTime) {
    // The template starts with a UTF-8 byte order mark and uses bare LF line ends; the page is
    // expected to keep the mark and end lines with CRLF.
    writeFile(dataFolder() + HoursWorkedTemplateName,
              "\xEF\xBB\xBF<h1>%Date%</h1>\n<table>\n%HoursWorkedData%</table>\n");
    addWorker("Anna", 3);
    addWorker("<script>alert(1)</script>", 2);

    const QString first = WriteHoursWorkedPage(*dm, dataFolder());
    // The page goes to the system temporary folder under the fixed name _TC1.html.
    EXPECT_EQ(QFileInfo(first).fileName(), "_TC1.html");
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(services.system().temp).absoluteFilePath());
    const QByteArray page = readAll(first);
    EXPECT_TRUE(page.startsWith("\xEF\xBB\xBF<h1>11/03/2026</h1>\r\n<table>\r\n"));
    // The first number column is the day's hours: on the next day Anna's 3 become 0 while the two
    // other columns still show 3.
    EXPECT_TRUE(page.contains("<tr><td style=\"text-align: left;\">Anna</td><td>3</td><td>3</td><td>3</td></tr>\r\n"));
    EXPECT_TRUE(page.contains("<td style=\"text-align: left;\">&lt;script&gt;alert(1)&lt;/script&gt;</td><td>2</td>"));
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(page.endsWith("</table>\r\n"));
    // Every LF in the page is part of a CRLF pair.
    EXPECT_EQ(page.count("\n"), page.count("\r\n"));

    services.clock().now = services.clock().now.addDays(1);
    const QString second = WriteHoursWorkedPage(*dm, dataFolder());
    // A second run writes over the same file rather than creating another.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(readAll(second).contains("<h1>12/03/2026</h1>"));
    EXPECT_TRUE(readAll(second).contains(">Anna</td><td>0</td><td>3</td><td>3</td>"));
}

TEST_F(HoursPageTest, AnEmptyTemplateGivesAnEmptyPageWithoutComputing) {
    writeFile(dataFolder() + HoursWorkedTemplateName, "");
    // A row added beforehand stays untouched, since an empty template computes no hours.
    dm->cdsTempHours.AppendWorked("left alone", 1, 2, 3);
    const QString page = WriteHoursWorkedPage(*dm, dataFolder());
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_EQ(readAll(page), "");
    ASSERT_EQ(dm->cdsTempHours.Rows().size(), 1);
    EXPECT_EQ(dm->cdsTempHours.Rows()[0].EmployeeName, "left alone");
}

TEST_F(HoursPageTest, AMissingTemplateIsTheKnownWarning) {
    try {
        WriteHoursWorkedPage(*dm, dataFolder());
        FAIL() << "no error";
    } catch (const MissingTemplateError& error) {
        EXPECT_EQ(error.message(),
                  "You are missing the Hours Worked Report template file. You will need to re-install this software "
                  "to view this report.");
    }
    // A missing template leaves no page behind in the temporary folder.
    EXPECT_TRUE(QDir(services.system().temp).entryList({"*.html"}).isEmpty());
}

TEST_F(HoursPageTest, TheShippedPageShowsTheHoursThatPassedAndMarksIntervalsToCheck) {
    ASSERT_TRUE(QFile::copy(PRESENZO_SOURCE_DIR "/resources/data/HoursWorkedReportTemplate.html",
                            dataFolder() + HoursWorkedTemplateName));
    // Berlin time puts 29 March 2026 and 25 October 2026 on clock-change nights, so wall-clock
    // differences and elapsed hours disagree.
    const ScopedTimeZone zone("Europe/Berlin");
    // Adds the employee only when no row with that name exists yet, then records one interval for
    // that employee.
    auto interval = [&](const QString& name, const QDateTime& in, const QDateTime& out) {
        TQuery q(dm->Store());
        q.SetSQL(
            "INSERT INTO employees (employee_name,checked_in) SELECT :Name,0 WHERE NOT EXISTS "
            "(SELECT 1 FROM employees WHERE employee_name=:Name)");
        q.SetParam("Name", name);
        q.ExecSQL();
        q.SetSQL(
            "INSERT INTO time_audit (employee_id,time_in,time_out) SELECT id,:TimeIn,:TimeOut FROM employees "
            "WHERE employee_name=:Name");
        q.SetParam("Name", name);
        q.SetDateTimeParam("TimeIn", in);
        q.SetDateTimeParam("TimeOut", out);
        q.ExecSQL();
    };
    auto at = [](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute));
    };
    interval("Ann", at(3, 29, 1, 30), at(3, 29, 3, 30));  // the night the clocks go forward: one hour
    interval("Ann", at(10, 25, 1), at(10, 25, 5));        // the night they go back: five hours
    // Bob's two intervals overlap by two hours; the page counts 09:00 to 13:00 once as 4 hours,
    // not 3 plus 3, and marks the row for checking.
    interval("Bob", at(3, 29, 9), at(3, 29, 12));
    interval("Bob", at(3, 29, 10), at(3, 29, 13));
    interval("Cleo", at(3, 30, 0), at(3, 30, 2));  // Monday's, though it starts where Sunday ends

    // Sunday 29 March at 18:00, the day of Ann's short night and of Bob's overlap.
    services.clock().now = at(3, 29, 18);
    QString page = QString::fromUtf8(readAll(WriteHoursWorkedPage(*dm, dataFolder())));
    EXPECT_TRUE(page.contains("<tr><td style=\"text-align: left;\">Ann</td><td>1</td><td>1</td><td>1</td></tr>"))
        << page.toStdString();
    EXPECT_TRUE(
        page.contains("<tr class=\"check\"><td style=\"text-align: left;\">Bob<br><small>Intervals to check: "
                      "29/03/2026 09:00–12:00 overlaps 29/03/2026 10:00–13:00</small></td><td>4</td>"))
        << page.toStdString();
    // Cleo's day column is 0 on Sunday; the middle column may be any single digit and the last
    // shows her 2 hours.
    EXPECT_TRUE(QRegularExpression("<tr><td style=\"text-align: left;\">Cleo</td><td>0</td><td>\\d</td><td>2</td></tr>")
                    .match(page)
                    .hasMatch())
        << page.toStdString();
    EXPECT_TRUE(page.contains("tr.check")) << "the shipped page styles the mark";

    // Sunday 25 October, where Ann's 01:00 to 05:00 counts as five hours.
    services.clock().now = at(10, 25, 18);
    page = QString::fromUtf8(readAll(WriteHoursWorkedPage(*dm, dataFolder())));
    EXPECT_TRUE(page.contains("<tr><td style=\"text-align: left;\">Ann</td><td>5</td><td>5</td><td>5</td></tr>"))
        << page.toStdString();
}
