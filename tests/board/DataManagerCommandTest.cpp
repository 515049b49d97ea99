/*
 * Checks the Data Manager command on the board form: it opens a modal, titled window, stops the
 * board's Timer1 while open, reloads the board when it closes and restarts Timer1 only when
 * AutoRefresh is on. The window's position and size are expected to survive a second opening. Each
 * test queues a zero-delay callback before triggering the command; the callback runs inside the
 * modal window's event loop, inspects or changes the window, then closes it so the trigger returns
 * and the assertions after it can run.
 */
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include "BoardFixture.h"
#include "datamanager/ui/fDataManager.h"

namespace {
// The bool parameter is the AutoRefresh setting written to the shared settings.
class DataManagerCommandTest : public BoardFixture, public ::testing::WithParamInterface<bool> {};
class DataManagerSizeTest : public BoardFixture {};
}  // namespace

// "&Data Manager" on the Tools page opens the window modally with the board's reloads stopped;
// when it closes the board shows what changed meanwhile, and the reloads run again only with
// AutoRefresh on.
TEST_P(DataManagerCommandTest, StopsTheBoardTimerWhileOpenAndReloadsAfter) {
    const bool autoRefresh = GetParam();
    // RefreshRate is given in seconds; with AutoRefresh on, 45 is expected back as a Timer1
    // interval of 45000 ms after the window closes.
    shared({{"Scheduler", "StartTime", "08:00:00"},
            {"Scheduler", "EndTime", "17:00:00"},
            {"Scheduler", "Interval", "60"},
            {"Options", "AutoRefresh", autoRefresh ? "1" : "0"},
            {"Options", "RefreshRate", "45"}});
    addEmployee("Ada", true);
    start();
    form->setCommandAvailable("btnDataManager");
    // Before the window opens, Timer1 runs only when AutoRefresh is on.
    ASSERT_EQ(form->Timer1->isActive(), autoRefresh);
    form->ribbon->setCurrentTab("tabTools");
    auto* button = form->findChild<QToolButton*>("btnDataManager");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    QString title;
    bool modal = false;
    bool timerRunning = true;
    // Queued before the click, this runs once the modal window is processing events.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TfrmDataManager*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "the data manager is not showing";
            // Closing whatever other modal widget is showing lets the click return instead of
            // leaving the test waiting.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        title = window->windowTitle();
        modal = window->isModal();
        timerRunning = form->Timer1->isActive();
        // A row written while the window is open shows whether closing it reloads the board from
        // the database.
        sql("INSERT INTO employees (employee_name,checked_in,time_back,date_back,time_left,comment) "
            "VALUES ('Added meanwhile',1,0,?,0,'')",
            {NoDateDays()});
        window->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(title, "Data Manager");
    EXPECT_TRUE(modal);
    EXPECT_FALSE(timerRunning) << "no reload while the window is open";
    EXPECT_EQ(form->Timer1->isActive(), autoRefresh);
    if (autoRefresh) EXPECT_EQ(form->Timer1->interval(), 45000);
    // The window is expected to be deleted on close, leaving no TfrmDataManager child under the
    // form.
    EXPECT_TRUE(form->findChildren<TfrmDataManager*>().isEmpty()) << "released when it closes";
    EXPECT_GE(rowOf("Added meanwhile"), 0) << "the board was reloaded";
    EXPECT_GE(rowOf("Ada"), 0);
}

// The window opens again where the user left it and at the size they gave it.
TEST_F(DataManagerSizeTest, TheWindowsSizeAndPlaceAreRemembered) {
    addEmployee("Ada", true);
    start();
    form->setCommandAvailable("btnDataManager");
    QSize given;
    QTimer::singleShot(0, [&given] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) return ADD_FAILURE() << "the data manager is not showing";
        // The width is the larger of 777 and 23 more than the minimum size hint's width, so the
        // window can take it; a hint width of 800 gives 823.
        given = QSize(qMax(777, window->minimumSizeHint().width() + 23), 555);
        window->resize(given);
        window->move(40, 30);
        window->close();
    });
    // The first opening sets a size and place; the second one below reads back what the window
    // opens with.
    form->action("btnDataManager")->trigger();
    QSize size;
    QPoint place;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) return ADD_FAILURE() << "the data manager is not showing";
        size = window->size();
        place = window->pos();
        window->close();
    });
    form->action("btnDataManager")->trigger();
    EXPECT_EQ(size, given);
    EXPECT_EQ(place, QPoint(40, 30));
}

// Bool() runs the parameterised test once with AutoRefresh off and once with it on.
INSTANTIATE_TEST_SUITE_P(AutoRefresh, DataManagerCommandTest, ::testing::Bool());
