/*
 * Checks the report catalogue helpers. ScanReportFolder turns a folder of template files into a
 * sorted tree of captions, and ReportFileOfCaptions maps a root folder plus a caption path back to
 * a file. QueryOffersEmployees and QueryOffersResources decide which filters a query's tables
 * allow, and DatePresetRange turns a preset name and a day into a date range. Each folder test
 * builds its files in a QTemporaryDir, which removes them when it goes out of scope, and compares
 * the tree as one string made by Describe. The date tests set the process-wide default locale,
 * which decides the first day of the week, and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "reports/ReportCatalogue.h"

namespace {

// Makes the parent folders first so nested paths such as Monthly/Deep/Inner.fr3 can be created,
// then leaves an empty file. An ASSERT here only returns from this helper, so the calling test
// goes on even when the file could not be made.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// "caption" for a template, "caption/" for a folder, children in brackets.
QString Describe(const QList<TReportTreeEntry>& entries) {
    // Recursion gives a nested picture: a folder Monthly holding Hours.fr3 and a folder Deep with
    // Inner.fr3 reads as Monthly/[Deep/[Inner] Hours].
    QStringList parts;
    for (const TReportTreeEntry& e : entries) {
        QString part = e.Caption + (e.IsFolder ? "/" : "");
        if (!e.Children.isEmpty()) part += "[" + Describe(e.Children) + "]";
        parts << part;
    }
    return parts.join(' ');
}

TEST(ScanReportFolderTest, ListsTemplatesByTheNameRules) {
    QTemporaryDir dir;
    for (const char* name : {"Time audit.fr3", "rates.fr3", "Rates.fr3", "staff.fr3.bak", "notes.txt", ".hidden.fr3",
                             "x.FR3", "report.fr3", "archive.fr3x", ".fr3", "Zeta.fr3", "alpha.fr3"})
        Touch(dir.filePath(name));
    // The expectation shows the rules: names starting with a dot, notes.txt and report.fr3 are
    // left out. x.FR3, archive.fr3x and staff.fr3.bak are listed with only their last suffix cut
    // off. rates and Rates, differing only in case, give one entry, and captions are ordered
    // without regard to case.
    EXPECT_EQ(Describe(ScanReportFolder(dir.path())), "alpha archive Rates staff.fr3 Time audit x Zeta");
}

TEST(ScanReportFolderTest, FoldersAreScannedAndShownEvenWhenEmpty) {
    QTemporaryDir dir;
    Touch(dir.filePath("Monthly/Hours.fr3"));
    Touch(dir.filePath("Monthly/Deep/Inner.fr3"));
    QDir(dir.path()).mkpath("Empty");
    QDir(dir.path()).mkpath(".git/objects");
    Touch(dir.filePath("Audit.fr3"));
    // Empty must still appear as a folder with no brackets, .git is skipped as a dot folder, and
    // Deep is scanned below Monthly. Folders and templates share one sorted order, so Audit comes
    // before Empty.
    EXPECT_EQ(Describe(ScanReportFolder(dir.path())), "Audit Empty/ Monthly/[Deep/[Inner] Hours]");
}

TEST(ScanReportFolderTest, AFolderLinkedIntoItselfEnds) {
    QTemporaryDir dir;
    Touch(dir.filePath("Sub/One.fr3"));
    // Sub/Loop is a symbolic link back to Sub. The expectation lists Loop as a folder with no
    // children, so the scan does not enter it again and the test finishes.
    ASSERT_TRUE(QFile::link(dir.filePath("Sub"), dir.filePath("Sub/Loop")));
    EXPECT_EQ(Describe(ScanReportFolder(dir.path())), "Sub/[Loop/ One]");
}

TEST(ReportFileOfCaptionsTest, JoinsTheCaptionsAndFindsAnotherLetterCase) {
    QTemporaryDir dir;
    Touch(dir.filePath("Sub/Hours.FR3"));
    Touch(dir.filePath("Audit.fr3"));
    // The first element is the root folder and each later one a caption below it.
    EXPECT_EQ(ReportFileOfCaptions({dir.path(), "Audit"}), dir.filePath("Audit.fr3"));
    // The file on disk has its extension in capitals, and the lookup returns that file rather than
    // building Hours.fr3.
    EXPECT_EQ(ReportFileOfCaptions({dir.path(), "Sub", "Hours"}), dir.filePath("Sub/Hours.FR3"));
    // When no file matches, .fr3 is appended to the caption as it stands, so a caption that
    // already ends in .fr3 gets a second one.
    EXPECT_EQ(ReportFileOfCaptions({dir.path(), "staff.fr3"}), dir.filePath("staff.fr3.fr3"));
    // A caption that names only a folder gives a template path beside it, not the folder itself.
    EXPECT_EQ(ReportFileOfCaptions({dir.path(), "Sub"}), dir.filePath("Sub.fr3"));
}

TEST(FilterCategoriesTest, FollowTheTablesOfTheQuery) {
    struct Case {
        const char* query;
        bool employees, resources;
    } cases[] = {{"select * from time_audit", true, true},       {"select * from employees", true, false},
                 {"select * from messages", true, false},        {"select * from resources", false, true},
                 {"select login_name from users", false, false}, {"", false, false}};
    // A query naming time_audit offers both filters, and employees or messages only the employee
    // filter. resources offers only the resource filter, while users or an empty text offer
    // neither.
    for (const Case& c : cases) {
        EXPECT_EQ(QueryOffersEmployees(c.query), c.employees) << c.query;
        EXPECT_EQ(QueryOffersResources(c.query), c.resources) << c.query;
    }
}

// m_saved is built from the default locale as it stands before the test body runs. TearDown puts
// it back so the locale a test sets does not carry into later tests.
class DatePresetTest : public testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

TEST_F(DatePresetTest, EveryPresetOnAMondayWeek) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));  // weeks start on Monday
    // This Sunday ends a Monday-first week, so This Week reaches back six days to the Monday;
    // taken on that Monday, the same week comes out.
    const QDate sunday(2026, 3, 15);
    struct Case {
        const char* item;
        QDate today, from, to;
    } cases[] = {
        {"Today", sunday, sunday, sunday},
        {"This Week", sunday, QDate(2026, 3, 9), QDate(2026, 3, 15)},
        {"This Week", QDate(2026, 3, 9), QDate(2026, 3, 9), QDate(2026, 3, 15)},
        {"This Month", sunday, QDate(2026, 3, 1), QDate(2026, 3, 31)},
        {"This Month", QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"This Year", sunday, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"Yesterday", QDate(2026, 3, 1), QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {"Last Week", QDate(2026, 3, 9), QDate(2026, 3, 2), QDate(2026, 3, 8)},
        {"Last Week", sunday, QDate(2026, 3, 2), QDate(2026, 3, 8)},
        {"Last Month", QDate(2026, 1, 20), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {"Last Month", QDate(2026, 3, 31), QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {"Last Year", QDate(2026, 1, 1), QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    // The cases check the edges: a leap-year February ends on the 29th, and Yesterday and Last
    // Month cross month and year ends. Last Month taken on a 31st gives the whole previous month,
    // ending on the 28th.
    for (const Case& c : cases) {
        const auto range = DatePresetRange(c.item, c.today);
        ASSERT_TRUE(range.has_value()) << c.item;
        EXPECT_EQ(range->first, c.from) << c.item << " on " << c.today.toString().toStdString();
        EXPECT_EQ(range->second, c.to) << c.item << " on " << c.today.toString().toStdString();
    }
}

TEST_F(DatePresetTest, SundayWeeksAndUnknownItems) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // weeks start on Sunday
    const QDate sunday(2026, 3, 15);
    // On a Sunday-first locale the same Sunday now opens its week, which ends the next Saturday.
    // The Saturday before closes the week that began the Sunday before it.
    EXPECT_EQ(DatePresetRange("This Week", sunday), (std::pair{sunday, QDate(2026, 3, 21)}));
    EXPECT_EQ(DatePresetRange("This Week", QDate(2026, 3, 14)), (std::pair{QDate(2026, 3, 8), QDate(2026, 3, 14)}));
    // Names are matched with their case, so today in lower case gives no range, and neither does
    // an empty name.
    EXPECT_FALSE(DatePresetRange("today", sunday).has_value());
    EXPECT_FALSE(DatePresetRange("", sunday).has_value());
    // The eight names are the eight presets exercised in the Monday-week test.
    EXPECT_EQ(DatePresetNames().size(), 8);
}

}  // namespace
