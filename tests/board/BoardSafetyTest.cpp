#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDialog>
#include <QTimer>

#include "BoardFixture.h"
#include "ModalDialogs.h"
#include "Workstation.h"
#include "board/ui/BoardPage.h"
#include "board/ui/ConnectionBar.h"
#include "board/HtmlSchedule.h"
#include "data/Store.h"
#include "help/ui/TipOfTheDay.h"
#include "settings/Config.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {
constexpr int InCol = 1;
constexpr int OutCol = 2;

// A board on a real database whose rows other workstations change behind its back (straight into
// the file, as another process would), and the output files it writes.
class BoardSafetyTest : public BoardFixture {
protected:
    QString pageFile() { return siteFolder() + ScheduleExporter::PageName; }
    QString siteFolder() { return services.root() + "/site/"; }

    void exportTo(bool autoExport) {
        QDir().mkpath(siteFolder());
        shared({{"Options", "HTMLSchedulePath", siteFolder()},
                {"Options", "AutoExport", autoExport ? "1" : "0"},
                {"Options", "ExportRate", "30"}});
        writeBytes(dataFolder() + ScheduleExporter::TemplateName, "<html>%PresenzoSchedule%</html>");
    }
};
}  // namespace

// The board still shows Anna In, but another workstation checked her out at 09:15: unticking her
// In writes nothing, keeps the leaving time the database holds and says she was already Out.
TEST_F(BoardSafetyTest, CheckingOutSomeoneAlreadyOutKeepsTheirLeavingTime) {
    const qint64 anna = addEmployee("Anna", true);
    openInterval(anna, QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    start();
    ASSERT_TRUE(board().row(rowOf("Anna")).In);
    sql("UPDATE employees SET checked_in=0, time_left=?, comment='Dentist' WHERE id=?",
        {TimeToDays(QTime(9, 15)), anna});
    sql("UPDATE time_audit SET time_out=? WHERE employee_id=?",
        {DateTimeToDays(QDateTime(QDate(2026, 3, 11), QTime(9, 15))), anna});
    const Stored before = stored(anna);
    const qint64 intervals = count("SELECT COUNT(*) FROM time_audit");

    prompts->expectMessages(1);
    click(rowOf("Anna"), InCol);
    ASSERT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_EQ(prompts->lastMessage()->text,
              "Anna was already Out (left at 09:15, checked out on another workstation).");
    EXPECT_EQ(stored(anna), before);
    EXPECT_EQ(stored(anna).timeLeft, QTime(9, 15));
    EXPECT_EQ(count("SELECT COUNT(*) FROM time_audit"), intervals);
    QCoreApplication::processEvents();
    EXPECT_FALSE(board().row(rowOf("Anna")).In);
    EXPECT_EQ(board().row(rowOf("Anna")).TimeLeft, QTime(9, 15));
    EXPECT_EQ(board().row(rowOf("Anna")).Comment, "Dentist");

    // Someone shown Out and still Out in the database is saved as before: a slot ticked keeps the
    // time the board shows.
    click(rowOf("Anna"), 4);
    EXPECT_EQ(stored(anna).timeLeft, QTime(9, 15));
    EXPECT_EQ(prompts->messageCount(), 1);
}

// Another workstation ticked Bruno In; the live update has just shown it when a click lands on his
// In box: the click is ignored and the row marked, so nobody undoes what they did not see. A click
// a second later counts.
TEST_F(BoardSafetyTest, AClickRightAfterAChangeFromElsewhereIsIgnoredAndTheRowMarked) {
    const qint64 bruno = addEmployee("Bruno", false);
    start();
    sql("UPDATE employees SET checked_in=1 WHERE id=?", {bruno});
    form->page().followChange();
    const int row = rowOf("Bruno");
    ASSERT_TRUE(board().row(row).In);
    EXPECT_FALSE(board().isMarkedChanged(row));

    services.clock().now = services.clock().now.addMSecs(BoardModel::SettleMs - 1);
    click(row, InCol);
    EXPECT_EQ(stored(bruno).checkedIn, 1);
    EXPECT_TRUE(board().row(row).In);
    EXPECT_TRUE(board().isMarkedChanged(row));
    EXPECT_TRUE(board().data(board().index(row, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(prompts->messageCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board().isMarkedChanged(row); }, 5000));

    services.clock().now = services.clock().now.addMSecs(1);
    click(row, InCol);
    EXPECT_EQ(stored(bruno).checkedIn, 0);
    EXPECT_FALSE(board().row(row).In);
}

// A reconnect to a folder without a database closes the old connection: the board no longer shows
// the old folder's rows, and nothing on it can be ticked.
TEST_F(BoardSafetyTest, AFailedReconnectEmptiesTheBoard) {
    addEmployee("Anna", true);
    start();
    ASSERT_EQ(board().rowCount(), 1);
    const QString empty = services.root() + "/empty/";
    QDir().mkpath(empty);
    form->Config().UseDataPath(empty);
    ASSERT_FALSE(dm->ConnectToDB());
    form->showConnectionFailure();
    EXPECT_EQ(board().rowCount(), 0);
    EXPECT_TRUE(form->pnlConnectionError->isVisible());
    EXPECT_EQ(form->page().cboEmployee->count(), 0);
}

// The schedule page is written only when the office asked for it and the board was read from an
// open database: a start without the database, a failed reconnect and AutoExport=0 leave a good
// page as it was.
TEST_F(BoardSafetyTest, TheSchedulePageIsNeverReplacedByAnEmptyBoard) {
    addEmployee("Anna", true);
    exportTo(false);
    writeBytes(pageFile(), "good page");
    start();
    EXPECT_FALSE(form->tmrSaveHTMLSchedule->isActive());
    form->page().tmrSaveHTMLScheduleTimer();
    EXPECT_EQ(readBytes(pageFile()), "good page");
    form->setDataModule(nullptr);
    dm.reset();
    form.reset();

    exportTo(true);
    start();
    EXPECT_TRUE(form->tmrSaveHTMLSchedule->isActive());
    EXPECT_EQ(form->tmrSaveHTMLSchedule->interval(), 30000);
    form->page().tmrSaveHTMLScheduleTimer();
    const QByteArray written = readBytes(pageFile());
    EXPECT_TRUE(written.contains(">Anna</td>")) << written.toStdString();

    form->Config().UseDataPath(services.root() + "/nowhere/");
    ASSERT_FALSE(dm->ConnectToDB());
    form->page().tmrSaveHTMLScheduleTimer();
    EXPECT_EQ(readBytes(pageFile()), written);
    form->setDataModule(nullptr);
    dm.reset();
    form.reset();

    // A start whose database cannot be opened: the timer never writes.
    QFile::remove(dbPath());
    writeBytes(pageFile(), "good page");
    form = std::make_unique<TForm1>();
    EXPECT_FALSE(form->tmrSaveHTMLSchedule->isActive());
    form->page().tmrSaveHTMLScheduleTimer();
    EXPECT_EQ(readBytes(pageFile()), "good page");
}

// Another workstation holds the write lock when the window closes: the exit record waits no longer
// than a save at the window does, and its failure is said once, before the window goes.
TEST_F(BoardSafetyTest, AnExitRecordThatCannotBeWrittenIsSaidOnceAtClose) {
    addEmployee("Anna", true);
    start();
    Workstation other("hold-write", {dbPath()});
    ASSERT_TRUE(other.start());
    QElapsedTimer clock;
    clock.start();
    prompts->expectMessages(1);
    form->close();
    EXPECT_LT(clock.elapsed(), 3 * TStore::InteractiveWaitMs);
    ASSERT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(prompts->lastMessage()->caption, "Warning");
    EXPECT_TRUE(prompts->lastMessage()->text.startsWith("Your leaving could not be recorded in the database: "))
        << prompts->lastMessage()->text.toStdString();
    form->setDataModule(nullptr);
    dm.reset();
    EXPECT_EQ(prompts->messageCount(), 1);
    ASSERT_TRUE(other.go());
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE last_out IS NOT NULL"), 0);
}

// The tip of the day waits while another dialog is open and comes once it has closed.
TEST_F(BoardSafetyTest, TheTipOfTheDayNeverOpensOverAnotherDialog) {
    start();
    form->Config().ShowTips = true;
    QDialog other(form.get());
    other.setObjectName("otherDialog");
    QString onTopWhileOtherOpen;
    QTimer::singleShot(0, [&] {
        form->ShowTipsAtStartup();
        QTimer::singleShot(300, [&] {
            onTopWhileOtherOpen = QApplication::activeModalWidget()->objectName();
            other.reject();
        });
    });
    bool tipShown = false;
    ModalWatcher tips("TipOfTheDayForm", [&](QWidget* modal) {
        tipShown = true;
        static_cast<QDialog*>(modal)->reject();
    });
    other.exec();
    EXPECT_EQ(onTopWhileOtherOpen, "otherDialog");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tipShown; }, 5000));
}
