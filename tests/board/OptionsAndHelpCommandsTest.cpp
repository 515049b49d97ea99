/*
 * Drives the Options dialog and the Help menu of the main window through their real commands and
 * modal windows. whenModalShows queues an action that runs once the dialog's own event loop is
 * running, so each test arms it before triggering the command that opens the dialog. RecordingHelp
 * replaces the help service and records each topic or search request as text, so a test can
 * compare the sequence of help pages asked for. Further tests check that a new data folder brings
 * its own employees and shared settings, and that copying data into a new folder produces a
 * database that passes SQLite's integrity check.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>

#include "BoardFixture.h"
#include "board/SlotLayout.h"
#include "help/Tips.h"
#include "help/ui/About.h"
#include "help/ui/HelpViewer.h"
#include "help/ui/TipOfTheDay.h"
#include "settings/Config.h"
#include "settings/ui/FolderEdit.h"
#include "settings/ui/fConfig.h"
#include "util/Help.h"

namespace {
// Runs `act` on the modal window of type T once it is up.
template <typename T>
void whenModalShows(const std::function<void(T&)>& act) {
    // A zero-delay timer fires only once the modal dialog's exec loop processes events, so `act`
    // sees the dialog already showing. If the wrong window is up, closing it lets the triggering
    // call return instead of blocking the test.
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "the expected window is not showing";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*window);
    });
}

// The list behind `calls` belongs to the test and must outlive the service, which is why each test
// calls setHelpService(nullptr) before the list goes out of scope.
class RecordingHelp : public HelpService {
public:
    explicit RecordingHelp(QStringList* c) : calls(c) {}
    void showTopic(int topic) override { calls->append("topic " + QString::number(topic)); }
    void showSearch(const QString& query) override { calls->append("search '" + query + "'"); }
    QStringList* calls;
};

class OptionsAndHelpCommandsTest : public BoardFixture {
protected:
    // QLineEdit::setText does not emit editingFinished, so it is emitted by hand so that whatever
    // responds to a finished edit in the dialog also runs.
    void setText(TfrmConfig& d, const char* box, const QString& text) {
        auto* edit = d.findChild<QLineEdit*>(box);
        edit->setText(text);
        emit edit->editingFinished();
    }
};
}  // namespace

TEST_F(OptionsAndHelpCommandsTest, OkInTheOptionsLaysTheBoardOutAgain) {
    addEmployee("Ada", true);
    start();
    QAction* options = form->action("btnOptions");
    ASSERT_TRUE(options->isEnabled());
    whenModalShows<TfrmConfig>([this](TfrmConfig& d) {
        setText(d, "edtMinRowHeight", "40");
        setText(d, "edtInc", "30");
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    options->trigger();
    EXPECT_EQ(form->Config().MinRowHeight, 40);
    EXPECT_EQ(form->grdBoard->verticalHeader()->defaultSectionSize(), 40);
    // The second check makes sure a 30-minute layout really has a different column count from the
    // default 60, so the first check proves the board was laid out again.
    EXPECT_EQ(board().columnCount(), SlotLayout(QTime(8, 0), QTime(17, 0), 30).ColumnCount());
    EXPECT_NE(SlotLayout(QTime(8, 0), QTime(17, 0), 30).ColumnCount(),
              SlotLayout(QTime(8, 0), QTime(17, 0), 60).ColumnCount());
    // The new interval is saved in the shared settings file of the data folder, not only in
    // memory.
    EXPECT_EQ(IniFile(dataFolder() + "Presenzo.ini").readString("Scheduler", "Interval", ""), "30");
    EXPECT_GE(rowOf("Ada"), 0);
}

TEST_F(OptionsAndHelpCommandsTest, ANewDataFolderShowsItsOwnBoard) {
    addEmployee("Ada", true);
    start();
    const QString other = services.root() + "/other/";
    QDir().mkpath(other);
    CreateDatabaseFile(other + "presenzo.mdb");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(other + "presenzo.mdb");
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("INSERT INTO employees (employee_name,checked_in,date_back) VALUES ('Grace',1,0)");
    }
    QSqlDatabase::removeDatabase("other");
    whenModalShows<TfrmConfig>([other](TfrmConfig& d) {
        d.diredtDataPath->setText(other);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    form->action("btnOptions")->trigger();
    EXPECT_EQ(form->Config().DataPath, other);
    EXPECT_GE(rowOf("Grace"), 0);
    EXPECT_EQ(rowOf("Ada"), -1);
    // Switching folders must go through without any message box.
    EXPECT_EQ(prompts->messageCount(), 0);
}

TEST_F(OptionsAndHelpCommandsTest, CancelLeavesTheBoardAsItWas) {
    start();
    const int columns = board().columnCount();
    whenModalShows<TfrmConfig>([this](TfrmConfig& d) {
        setText(d, "edtInc", "15");
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    });
    form->action("btnOptions")->trigger();
    EXPECT_EQ(board().columnCount(), columns);
    // Cancel throws away the 15 typed into the dialog, so the default interval of 60 stays.
    EXPECT_EQ(form->Config().SchedInterval, 60);
}

TEST_F(OptionsAndHelpCommandsTest, TheHelpMenuHoldsItsCommandsInOrder) {
    start();
    QAction* help = form->action("btnHelp");
    ASSERT_TRUE(help->isEnabled());
    ASSERT_EQ(help->menu(), form->HelpMenu);
    QStringList shown;
    for (QAction* a : form->HelpMenu->actions())
        shown << (a->isSeparator() ? QString("-") : a->text() + (a->isVisible() ? "" : " (hidden)"));
    EXPECT_EQ(shown, (QStringList{"&Keyword Search", "Common &Questions", "&Tip of the Day", "-",
                                  "Getting &started video (hidden)", "Presenzo On The &Web ", "&E-mail Feedback",
                                  "Check for New &Version", "-", "&About"}));

    QStringList calls;
    setHelpService(std::make_unique<RecordingHelp>(&calls));
    form->findChild<QAction*>("KeywordSearch1")->trigger();
    form->findChild<QAction*>("CommonQuestions1")->trigger();
    help->trigger();  // F1 in the main window: the board's page
    setHelpService(nullptr);
    // Keyword search asks with an empty query, while Common Questions and the main window's help
    // each ask for a numbered topic.
    EXPECT_EQ(calls, (QStringList{"search ''", "topic 300", "topic 20"}));
}

// F1 in the window in front opens that window's page of the help book, and the reports window's
// Help menu opens its pages. The help book test checks each topic's page by name.
TEST_F(OptionsAndHelpCommandsTest, F1OpensThePageOfTheWindowInFront) {
    addEmployee("Ada", true);
    start();
    // Both commands are marked available so that only the help behaviour decides what happens. The
    // reports folder is created first so the reports window has a folder to work with.
    for (const char* command : {"btnDataManager", "btnReports"}) form->setCommandAvailable(command);
    QDir().mkpath(form->Config().ReportsPath);
    QStringList calls;
    setHelpService(std::make_unique<RecordingHelp>(&calls));
    HelpKeyFilter filter;
    // The filter is installed on the whole application so that F1 is caught in whichever window is
    // in front. It is removed before `filter` goes out of scope.
    qApp->installEventFilter(&filter);
    const struct {
        const char* command;  // empty: the main window itself
        QStringList expected;
        QStringList reportsMenu;  // the reports window's Help menu items to trigger too
    } cases[] = {
        {"", {"topic 20"}, {}},
        {"btnDataManager", {"topic 100"}, {}},
        {"btnReports",
         {"topic 240", "topic 230", "topic 270", "topic 270", "topic 250"},
         {"Reporting1", "GettingStarted1", "CustomReporting1", "ReportDesigner1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        calls.clear();
        if (!*c.command) {
            form->activateWindow();
            QTest::keyClick(form.get(), Qt::Key_F1);
        } else {
            // The lambda captures `c` by reference, which holds because trigger() below runs the
            // modal window to its end within this same loop iteration.
            QTimer::singleShot(0, [&] {
                QWidget* window = QApplication::activeModalWidget();
                if (!window) return ADD_FAILURE() << "no window in front";
                window->activateWindow();
                (void)QTest::qWaitForWindowActive(window);
                QWidget* focus = QApplication::focusWidget();
                if (focus && focus->window() == window)
                    QTest::keyClick(focus, Qt::Key_F1);
                else  // the offscreen platform may leave another window active: the topic F1 asks for
                    calls << "topic " + QString::number(HelpTopicFor(window));
                // For the reports window the first expected topic comes from F1 and the rest come
                // from its four Help menu items, in order; two of those items ask for the same
                // topic.
                for (const QString& item : c.reportsMenu) {
                    auto* action = window->findChild<QAction*>(item);
                    if (!action)
                        ADD_FAILURE() << "no menu item " << item.toStdString();
                    else
                        action->trigger();
                }
                window->close();
            });
            // The queued lambda runs inside this trigger's modal loop and closes the window, which
            // lets trigger() return.
            form->action(c.command)->trigger();
        }
        EXPECT_EQ(calls, c.expected);
    }
    qApp->removeEventFilter(&filter);
    setHelpService(nullptr);
}

TEST_F(OptionsAndHelpCommandsTest, AboutOpensOverTheWindow) {
    start();
    whenModalShows<TAboutBox>([this](TAboutBox& box) {
        // The About box must be parented to the main window so that it opens over it.
        EXPECT_EQ(box.parentWidget(), form.get());
        EXPECT_EQ(box.windowTitle(), "About Quorvane Presenzo");
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
    });
    form->findChild<QAction*>("About1")->trigger();
}

TEST_F(OptionsAndHelpCommandsTest, TipsShowAtStartUpAndTheMenuSavesTheChoiceForTheUser) {
    start();
    ASSERT_TRUE(form->Config().ShowTips);
    whenModalShows<TTipOfTheDayForm>([](TTipOfTheDayForm& tips) {
        // At start-up the first tip shown is TipTexts()[1]. Unchecking the box and pressing OK
        // saves ShowTips=0 for the user, along with the next tip to show, 2.
        EXPECT_EQ(tips.lblTip->text(), TipTexts()[1]);
        QTest::mouseClick(tips.chkShowTips, Qt::LeftButton);
        QTest::mouseClick(tips.btnOK, Qt::LeftButton);
    });
    form->ShowTipsAtStartup();
    EXPECT_FALSE(form->Config().ShowTips);
    EXPECT_EQ(IniFile(form->Config().UserIniFile).readString("Defaults", "ShowTips", ""), "0");
    EXPECT_EQ(IniFile(form->Config().UserIniFile).readString("Defaults", "StartingTip", ""), "2");

    whenModalShows<TTipOfTheDayForm>([](TTipOfTheDayForm& tips) {
        // The menu opens the box even with tips turned off, moves on to tip 2 and shows the box
        // unchecked. Checking it again saves ShowTips=1.
        EXPECT_EQ(tips.lblTip->text(), TipTexts()[2]);
        EXPECT_FALSE(tips.chkShowTips->isChecked());
        QTest::mouseClick(tips.chkShowTips, Qt::LeftButton);
        QTest::mouseClick(tips.btnOK, Qt::LeftButton);
    });
    form->findChild<QAction*>("TipOfTheDay1")->trigger();
    EXPECT_TRUE(form->Config().ShowTips);
    EXPECT_EQ(IniFile(form->Config().UserIniFile).readString("Defaults", "ShowTips", ""), "1");
}

// Another data folder has shared settings of its own: choosing it in the options shows them (its
// security switch, times and row height) and writes nothing into its file, unless the user changed
// a shared setting in the dialog, and then only that one.
TEST_F(OptionsAndHelpCommandsTest, AnotherDataFolderKeepsItsOwnSharedSettings) {
    addEmployee("Ada", true);
    shared({{"Options", "Security", "0"}, {"Options", "MinRowHeight", "30"}});
    start();
    // The second round starts in the folder the first round switched to, which is why Security=0
    // is written into the current data path and reloaded before each round.
    for (const bool changeInterval : {false, true}) {
        SCOPED_TRACE(changeInterval ? "interval changed" : "nothing changed");
        const QString other = services.root() + (changeInterval ? "/second/" : "/first/");
        QDir().mkpath(other);
        CreateDatabaseFile(other + "presenzo.mdb");
        writeIni(other + "Presenzo.ini",
                 "[Options]\nSecurity=1\nMinRowHeight=44\nAutoRefresh=0\n[Scheduler]\nStartTime=07:00:00\n"
                 "EndTime=19:00:00\nInterval=30\n");
        // The raw bytes are kept so the round without changes can prove the other folder's file
        // was not rewritten at all, not even with equal values.
        const QByteArray before = readBytes(other + "Presenzo.ini");
        // Security off where the window is now (the second round starts in the first folder).
        writeIni(form->Config().DataPath + "Presenzo.ini", QList<IniValue>{{"Options", "Security", "0"}});
        form->followSharedSettings();
        whenModalShows<TfrmConfig>([&](TfrmConfig& d) {
            d.diredtDataPath->setText(other);
            if (changeInterval) setText(d, "edtInc", "15");
            QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        });
        form->action("btnOptions")->trigger();
        EXPECT_EQ(form->Config().DataPath, other);
        EXPECT_TRUE(form->Config().Security);
        EXPECT_EQ(form->Config().MinRowHeight, 44);
        EXPECT_EQ(form->Config().StartTime, QTime(7, 0));
        EXPECT_EQ(form->Config().SchedInterval, changeInterval ? 15 : 30);
        // The other folder turns security on, and nobody is logged in, so Options becomes
        // unavailable right after the switch.
        EXPECT_FALSE(form->action("btnOptions")->isEnabled());
        if (!changeInterval) {
            EXPECT_EQ(readBytes(other + "Presenzo.ini"), before);
        } else {
            const IniFile written(other + "Presenzo.ini");
            EXPECT_EQ(written.readString("Scheduler", "Interval", ""), "15");
            EXPECT_EQ(written.readString("Options", "Security", ""), "1");
            EXPECT_EQ(written.readString("Options", "MinRowHeight", ""), "44");
            EXPECT_EQ(written.readString("Scheduler", "StartTime", ""), "07:00:00");
        }
        // The starting folder's shared file keeps its own Security=0 in both rounds.
        EXPECT_EQ(IniFile(dataFolder() + "Presenzo.ini").readString("Options", "Security", ""), "0");
    }
}

// "Copy data there now?" copies the database through SQLite's online backup (one consistent snapshot
// while other workstations write), and the other files of the folder as they are.
TEST_F(OptionsAndHelpCommandsTest, CopyingTheDataFilesTakesAConsistentCopyOfTheDatabase) {
    addEmployee("Ada", true);
    start();
    writeBytes(dataFolder() + "notes.txt", "notes");
    const QString fresh = services.root() + "/fresh/";
    // The one message expected is the copy prompt, and it is answered Yes.
    prompts->answer(mb::IDYES);
    whenModalShows<TfrmConfig>([&](TfrmConfig& d) {
        d.diredtDataPath->setText(fresh);
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    });
    form->action("btnOptions")->trigger();
    EXPECT_EQ(prompts->messageCount(), 1);
    EXPECT_EQ(readBytes(fresh + "notes.txt"), "notes");
    EXPECT_EQ(RawDb(fresh + "presenzo.mdb").value("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(RawDb(fresh + "presenzo.mdb").value("SELECT employee_name FROM employees WHERE checked_in=1").toString(),
              "Ada");
    EXPECT_EQ(form->Config().DataPath, fresh);
    EXPECT_GE(rowOf("Ada"), 0);
}
