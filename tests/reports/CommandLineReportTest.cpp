/*
 * Checks that a shipped report gives the same PDF text whether it is e-mailed from the reports
 * window or produced by the command-line tool run as a separate process over the same data folder.
 * SetUp fills the database with three employees and five days of intervals, copies two shipped
 * templates into the folder's Reports directory and opens the window. Each case first drives the
 * window by clicks, then passes the same choices as arguments. The two texts are compared with the
 * printing time removed.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ReportsFixture.h"
#include "reports/ui/fReports.h"

namespace {

// The same shipped report through the reports window's e-mail (its PDF) and through
// presenzo-dbtool run as a process on the same data folder, with the same choices.
class CommandLineReportTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        ann = addEmployee("Ann Baker");
        bob = addEmployee("Bob Chen");
        addEmployee("Cleo Diaz");
        // The start and end minutes vary with the day, so each day's totals differ and a wrong
        // date range shows in the text.
        for (int day = 2; day <= 6; ++day) {
            const QDate date(2026, 3, day);
            addInterval(ann, QDateTime(date, QTime(8, day)), QDateTime(date, QTime(12, 30)));
            addInterval(ann, QDateTime(date, QTime(13, 15)), QDateTime(date, QTime(17, day * 5)));
            addInterval(bob, QDateTime(date, QTime(9, 0)), QDateTime(date, QTime(15, day)));
        }
        const QString reports = dataFolder() + "Reports/";
        QDir().mkpath(reports);
        for (const char* name : {"Time Audit.fr3", "Employee List.fr3"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports/") + name, reports + name));
        config->ReportsPath = reports;
        window = std::make_unique<TfrmReports>(*config, *dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        ReportsTest::TearDown();
    }

    static void click(QTreeWidget* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    static QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& caption) {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == caption) return parent->child(i);
        return nullptr;
    }

    // The window's run: the report chosen in the tree, the dates typed, the employees clicked.
    QString throughTheWindow(const QString& report, const QDate& from, const QDate& to, const QStringList& employees) {
        // Problems come back as descriptive strings rather than test failures, so the final
        // comparison shows what went wrong.
        QTreeWidgetItem* entry = child(window->tvReports->topLevelItem(0), report);
        if (!entry) return "no entry " + report;
        click(window->tvReports, entry);
        window->dedtFrom->setDate(from);
        window->dedtTo->setDate(to);
        QTreeWidgetItem* people = child(window->tvFilters->topLevelItem(0), "Employee");
        if (people) people->setExpanded(true);
        for (const QString& name : employees) {
            QTreeWidgetItem* item = child(people, name);
            if (!item) return "no filter entry " + name;
            window->tvFilters->scrollToItem(item);
            // A Ctrl-click adds each employee to the selection instead of replacing it.
            QTest::mouseClick(window->tvFilters->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              window->tvFilters->visualItemRect(item).center());
        }
        // The list is cleared first, so an earlier case's hand-over cannot be taken for this one.
        services.launcher().handedOver.clear();
        QTest::mouseClick(window->findChild<QToolButton*>("btnEmailReport"), Qt::LeftButton);
        if (services.launcher().handedOver.isEmpty()) return "nothing was e-mailed";
        // Element 2 of the last hand-over is read as the path of the e-mailed PDF.
        return PdfText(services.launcher().handedOver.last().value(2));
    }

    QString throughTheCommand(const QStringList& arguments) {
        const QString out = dataFolder() + "command.pdf";
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "en_GB.UTF-8");  // the window's locale in this test
        tool.setProcessEnvironment(environment);
        tool.start(PRESENZO_DBTOOL, QStringList{"report", dataFolder()} + arguments + QStringList{"--out", out});
        // The wait is up to 120000 ms. A timeout or a non-zero exit returns the tool's standard
        // error, so it appears in the failure message.
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
            return "the command failed: " + QString::fromUtf8(tool.readAllStandardError());
        return PdfText(out);
    }

    // The texts apart from the time of printing, which differs by the seconds between the runs.
    static QString withoutPrintingTime(QString text) {
        // Whatever follows "Printed" on its line is dropped, so only the label remains.
        static const QRegularExpression printed("Printed [^\\n]*");
        return text.replace(printed, "Printed");
    }

    qint64 ann = 0, bob = 0;
    std::unique_ptr<TfrmReports> window;
};

TEST_F(CommandLineReportTest, GivesTheSameTextsAsTheWindowsExport) {
    struct Case {
        QString report;
        QDate from, to;
        QStringList employees;
    };
    const QList<Case> cases = {
        {"Time Audit", QDate(2026, 3, 2), QDate(2026, 3, 6), {}},
        {"Time Audit", QDate(2026, 3, 3), QDate(2026, 3, 4), {"Bob Chen"}},
        {"Employee List", QDate(1899, 12, 30), QDate(2100, 1, 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report.toStdString() + " " + c.employees.join(',').toStdString());
        const QString window = throughTheWindow(c.report, c.from, c.to, c.employees);
        QStringList arguments{c.report, "--from", c.from.toString(Qt::ISODate), "--to", c.to.toString(Qt::ISODate)};
        for (const QString& name : c.employees) arguments << "--employee" << name;
        const QString command = throughTheCommand(arguments);
        // With no employee chosen the first employee must appear; otherwise the first chosen one
        // must.
        EXPECT_TRUE(window.contains(c.employees.value(0, "Ann Baker"))) << window.toStdString();
        EXPECT_EQ(withoutPrintingTime(command).toStdString(), withoutPrintingTime(window).toStdString());
    }
    // No prompt may have been shown in any case.
    EXPECT_TRUE(scripted->shown.isEmpty());
}

}  // namespace
