/*
 * Tests how the main form opens the reports window and what it does at start-up. The window opens
 * modally and stays available to users who are not admins even with security on, and its help
 * actions go to the installed HelpService. Modal windows are inspected from zero-delay timers that
 * fire inside the modal loop, and creating a TForm1 removes stale mail folders from the temp
 * folder.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "ReportsFixture.h"
#include "TestFiles.h"
#include "app/fMain.h"
#include "reports/ui/fReports.h"
#include "util/Files.h"
#include "util/Help.h"

#include <utime.h>
#include <QDir>

namespace {

class MainWindowReportsTest : public ReportsTest {};

// Help service that only records the topic numbers asked for, so a test can compare them with the
// window's constants.
class RecordingHelp : public HelpService {
public:
    explicit RecordingHelp(QList<int>* topics) : m_topics(topics) {}
    void showTopic(int topic) override { m_topics->append(topic); }
    void showSearch(const QString&) override {}

private:
    QList<int>* m_topics;
};

TEST_F(MainWindowReportsTest, TheReportsCommandOpensTheWindowModallyForEveryone) {
    TForm1 form;
    form.setDataModule(dm.get());
    TConfig& config = form.Config();
    // Security is on in the shared settings file, where every workstation reads it.
    writeIni(config.DataPath + "Presenzo.ini", QList<IniValue>{{"Options", "Security", "1"}});
    config.Security = true;
    config.AdminLoggedIn = false;
    config.ReportsPath = dataFolder();
    form.UpdateSecurityControls();
    QAction* command = form.action("btnReports");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled()) << "open to everyone";

    QString title;
    bool modal = false;
    int roots = -1;
    // The zero-delay timer fires once the modal loop started by trigger processes events; it reads
    // the window and rejects it so trigger can return.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TfrmReports*>(QApplication::activeModalWidget());
        if (!window) return;
        title = window->windowTitle();
        modal = window->isModal();
        roots = window->tvReports->topLevelItemCount();
        EXPECT_FALSE(window->btnNewReport->isEnabled());
        window->reject();
    });
    command->trigger();
    EXPECT_EQ(title, "Event Reporting");
    EXPECT_TRUE(modal);
    EXPECT_EQ(roots, 1);
    // No TfrmReports child remains after closing, so the window is deleted rather than hidden.
    EXPECT_TRUE(form.findChildren<TfrmReports*>().isEmpty()) << "released when it closes";
    form.setDataModule(nullptr);
}

TEST_F(MainWindowReportsTest, TheWindowsHelpItemsReachTheHelpBook) {
    QList<int> topics;
    setHelpService(std::make_unique<RecordingHelp>(&topics));
    TForm1 form;
    form.setDataModule(dm.get());
    form.Config().ReportsPath = dataFolder();
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TfrmReports*>(QApplication::activeModalWidget());
        if (!window) return;
        for (const char* item : {"ReportDesigner1", "CustomReporting1"}) window->findChild<QAction*>(item)->trigger();
        window->reject();
    });
    form.action("btnReports")->trigger();
    EXPECT_EQ(topics, (QList<int>{TfrmReports::ReportDesignerHelpTopic, TfrmReports::CustomReportingHelpTopic}));
    // Help reaches only the help service: nothing goes to the launcher and no message is shown.
    EXPECT_TRUE(services.launcher().opened.isEmpty());
    EXPECT_TRUE(scripted->shown.isEmpty()) << scripted->messages().join('\n').toStdString();
    form.setDataModule(nullptr);
    setHelpService(nullptr);
}

// Folders of e-mailed reports' PDFs, aged against the test's clock.
QString mailFolder(const QString& name, const QDateTime& modified) {
    // Creates the folder with an empty PDF inside, then sets the folder's access and modification
    // times, which utime takes in seconds since the epoch.
    const QString path = GetTempFolder() + name;
    QDir().mkpath(path);
    QFile pdf(path + "/Report.pdf");
    pdf.open(QIODevice::WriteOnly);
    pdf.close();
    const utimbuf times{modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch()};
    utime(path.toLocal8Bit().constData(), &times);
    return path;
}

// Constructing TForm1 runs the cleanup: a mail folder two days old goes, one an hour old stays,
// and a five-day-old folder without the mail prefix stays.
TEST_F(MainWindowReportsTest, TheStartRemovesMailFoldersOlderThanADay) {
    const QDateTime now = services.clock().now;
    const QString old = mailFolder("presenzo-mail-old123", now.addDays(-2));
    const QString young = mailFolder("presenzo-mail-new456", now.addSecs(-3600));
    const QString other = mailFolder("someone-else-old", now.addDays(-5));
    TForm1 form;
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young + "/Report.pdf")) << "a mail program may still be reading it";
    EXPECT_TRUE(QFileInfo::exists(other + "/Report.pdf")) << "not a folder of ours";
}

}  // namespace
