/*
 * Checks the board's change watching from three sides: a ChangeWatcher that polls a counter
 * callable and emits changed while the counter is ahead of the value marked seen, the same watcher
 * polling on its own timer, and BoardModel::refreshRows, which the board uses to apply freshly
 * read rows. The first test walks one watcher through a table of steps, where setSeen(look())
 * stands in for a finished reload. The last test checks that refreshRows redraws only the rows
 * that differ, resets the model when rows move, and keeps the finder's highlighted row on the same
 * person.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "BoardSample.h"
#include "board/ChangeWatcher.h"

TEST(ChangeWatcherTest, SignalsWhileTheFileIsAheadOfWhatTheBoardShows) {
    std::optional<qint64> counter = 5;
    // The lambda captures counter by reference, so each step's assignment is what the watcher's
    // next look returns.
    ChangeWatcher watcher([&] { return counter; });
    QSignalSpy changed(&watcher, &ChangeWatcher::changed);

    struct Step {
        const char* name;
        std::optional<qint64> counter;
        bool setSeenBefore;  // the board reloaded just before this look
        bool expectChanged;
    } steps[] = {
        {"the first look is the starting point", 5, false, false},
        {"nothing changed", 5, false, false},
        {"another workstation wrote", 6, false, true},
        {"the reload waits (a cell is being edited): asked again", 6, false, true},
        {"the file cannot be read for a moment", std::nullopt, false, false},
        {"reloaded", 6, true, false},
        {"written again", 9, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        counter = step.counter;
        // Until setSeen records the current counter, the watcher keeps reporting: the fourth step
        // still sees 6 against the seen 5 and signals again, while after setSeen(6) the same 6 is
        // quiet.
        if (step.setSeenBefore) watcher.setSeen(watcher.look());
        changed.clear();
        // poll's result and the signal agree: exactly one emission on each true poll and none
        // otherwise, including the unreadable step.
        EXPECT_EQ(watcher.poll(), step.expectChanged);
        EXPECT_EQ(changed.size(), step.expectChanged ? 1 : 0);
    }
}

TEST(ChangeWatcherTest, LooksOnItsOwnTimer) {
    int looks = 0;
    // Each look returns one more than the last, so the first look gives 1 as the starting point
    // and the second gives 2, which is ahead; the timer needs only two ticks to signal.
    ChangeWatcher watcher([&] { return std::optional<qint64>(++looks); });
    EXPECT_EQ(watcher.interval(), ChangeWatcher::DefaultIntervalMs);
    EXPECT_GE(watcher.interval(), 250);
    EXPECT_LE(watcher.interval(), 500);
    // A 10 ms interval makes the second tick arrive well within the 2000 ms wait.
    watcher.setInterval(10);
    QSignalSpy changed(&watcher, &ChangeWatcher::changed);
    watcher.start();
    EXPECT_TRUE(changed.wait(2000));
    watcher.stop();
    EXPECT_FALSE(watcher.isActive());
}

TEST(ChangeWatcherTest, ARefreshChangesOnlyTheRowsThatDifferAndKeepsTheFindersMark) {
    BoardSample sample;
    BoardModel& model = sample.model;
    model.setRows({BoardSample::in("Anna", 1), BoardSample::in("Bruno", 2), BoardSample::in("Carla", 3)});
    model.setHighlightedRow(1);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A copy of the current rows with only row 2 changed, so the row count and order still match.
    QList<BoardRow> fresh = model.rows();
    fresh[2] = BoardSample::out("Carla", 3);
    EXPECT_TRUE(model.refreshRows(fresh));
    EXPECT_EQ(reset.size(), 0);
    // Only Carla's row differs, so one dataChanged covers row 2 through row 2, and no reset
    // happens.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(model.rows(), fresh);
    EXPECT_EQ(model.highlightedRow(), 1);

    changed.clear();
    // Refreshing with identical rows still returns true but emits nothing.
    EXPECT_TRUE(model.refreshRows(fresh));
    EXPECT_EQ(changed.size(), 0) << "nothing differs, nothing is redrawn";

    // Another workstation added a row before Bruno's: the rows are replaced, the mark follows Bruno.
    fresh.insert(0, BoardSample::in("Aaron", 4));
    // false reports that the rows could not be updated in place and the model was reset; the
    // highlight moves from 1 to 2 with Bruno.
    EXPECT_FALSE(model.refreshRows(fresh));
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rows(), fresh);
    EXPECT_EQ(model.highlightedRow(), 2);

    fresh.removeAt(2);  // Bruno was deleted: no mark left
    model.refreshRows(fresh);
    EXPECT_EQ(model.highlightedRow(), -1);
}
