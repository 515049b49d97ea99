/*
 * Checks how a SlotLayout built from a start time, an end time and an interval numbers its
 * time-slot columns, labels them on 24- and 12-hour clocks, and maps times to columns. It also
 * checks how the main window's board shows those headers and column widths. The SlotLayout tests
 * build layouts directly. The BoardHeaderTest cases go through BoardFixture, whose shared() writes
 * settings before start() opens the window.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "BoardFixture.h"
#include "board/SlotLayout.h"

namespace {
// Collects one header per slot column, from FirstSlotCol up to but not including TimeLeftCol, so
// the list length equals the slot count.
QStringList slotHeaders(const SlotLayout& layout, bool twentyFour) {
    QStringList headers;
    for (int col = SlotLayout::FirstSlotCol; col < layout.TimeLeftCol(); ++col)
        headers << layout.SlotHeader(col, twentyFour);
    return headers;
}
}  // namespace

// The expected counts fit ten whole hours (8 through 17) times the whole slots per hour. At 60
// that gives 10 and at 30 it gives 20. At 45, 60/45 leaves one slot per hour, so 10 slots that
// step 8:00, 8:45, 9:30, 10:15, 11:00. At 90, no slot fits in an hour, so there are none.
TEST(SlotLayoutTest, HeadersForEachIntervalOnBothClocks) {
    struct Case {
        int interval;
        bool twentyFour;
        QStringList expected;
    };
    const QList<Case> cases = {
        {60, true, {"8", "9", "10", "11", "12", "13", "14", "15", "16", "17"}},
        {60, false, {"8", "9", "10", "11", "12", "1", "2", "3", "4", "5"}},
        {45, true, {"8", ":45", ":30", ":15", "11", ":45", ":30", ":15", "14", ":45"}},
        {90, true, {}},
    };
    for (const Case& c : cases) {
        const SlotLayout layout(QTime(8, 0), QTime(17, 0), c.interval);
        EXPECT_EQ(slotHeaders(layout, c.twentyFour), c.expected) << c.interval;
        // Six columns are not slots: the blank, In and Out columns before them, and Time left,
        // Date and Comments after them.
        EXPECT_EQ(layout.ColumnCount(), c.expected.size() + 6);
    }
    const SlotLayout half(QTime(8, 0), QTime(17, 0), 30);
    EXPECT_EQ(half.SlotCount(), 20);
    EXPECT_EQ(slotHeaders(half, true).mid(0, 4), (QStringList{"8", ":30", "9", ":30"}));
    // Twenty half-hour slots from 8:00 reach 17:30, so the last header is ":30" rather than "17".
    EXPECT_EQ(slotHeaders(half, true).last(), ":30");
    const SlotLayout five(QTime(8, 0), QTime(17, 0), 5);
    EXPECT_EQ(slotHeaders(five, false).mid(0, 3), (QStringList{"8", ":5", ":10"}));
    EXPECT_EQ(five.SlotCount(), 120);
}

// With interval 30, 8:00 is slot 0 in column 3, and 9:10 falls in the 9:00 slot (index 2, column
// 5). 7:00 lands on column 1 and 18:00 on column 23, both outside the slot columns, which the
// IsSlotCol checks below confirm.
TEST(SlotLayoutTest, SlotTimesAndTheSlotOfAStoredTime) {
    const SlotLayout twenty(QTime(8, 0), QTime(17, 0), 20);
    EXPECT_EQ(twenty.SlotTime(5), QTime(8, 40));
    const SlotLayout half(QTime(8, 0), QTime(17, 0), 30);
    struct Case {
        QTime time;
        int col;
    };
    for (const Case& c : QList<Case>{{QTime(8, 0), 3},
                                     {QTime(9, 10), 5},
                                     {QTime(7, 45), 3},
                                     {QTime(7, 0), 1},
                                     {QTime(17, 30), 22},
                                     {QTime(18, 0), 23}}) {
        EXPECT_EQ(half.TimeToSlot(c.time), c.col) << c.time.toString().toStdString();
    }
    EXPECT_FALSE(half.IsSlotCol(half.TimeToSlot(QTime(7, 0))));
    EXPECT_FALSE(half.IsSlotCol(half.TimeToSlot(QTime(18, 0))));
}

// A zero interval falls back to 60. A late window ends its last slot at 23:00 without passing
// midnight. An end before the start gives no slots at all.
TEST(SlotLayoutTest, ImpossibleSettingsNeverGiveImpossibleTimes) {
    const SlotLayout zero(QTime(8, 0), QTime(17, 0), 0);
    EXPECT_EQ(zero.Interval(), 60);
    EXPECT_EQ(zero.SlotCount(), 10);
    const SlotLayout late(QTime(20, 0), QTime(23, 30), 60);
    EXPECT_EQ(late.SlotCount(), 4);
    EXPECT_EQ(late.SlotTime(late.TimeLeftCol() - 1), QTime(23, 0));
    const SlotLayout backwards(QTime(17, 0), QTime(8, 0), 60);
    EXPECT_EQ(backwards.SlotCount(), 0);
}

class BoardHeaderTest : public BoardFixture {};

TEST_F(BoardHeaderTest, TheWindowShowsTheHeadersOfTheSettingsInTheUsersLocale) {
    shared({{"Scheduler", "Interval", "30"}});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    start();
    BoardModel& model = board();
    // With 20 half-hour slots the board has 20 + 6 = 26 columns, and the page's fixed columns
    // follow the slots at 23, 24 and 25.
    EXPECT_EQ(model.columnCount(), 26);
    EXPECT_EQ(form->page().cTimeLeftCol, 23);
    EXPECT_EQ(form->page().cDateCol, 24);
    EXPECT_EQ(form->page().cCommentCol, 25);
    QStringList headers;
    for (int col = 0; col < model.columnCount(); ++col) headers << model.headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(headers.mid(0, 5), (QStringList{"", "In", "Out", "8", ":30"}));
    // Column 13 is slot 10, which is 8:00 plus five hours. The US locale shows that as "1" on the
    // 12-hour clock.
    EXPECT_EQ(headers.mid(13, 2), (QStringList{"1", ":30"}));
    EXPECT_EQ(headers.mid(23), (QStringList{"Time left", "Date to return", "Comments"}));
    EXPECT_EQ(form->grdBoard->horizontalHeader()->sectionSize(0), 133);
    EXPECT_EQ(form->grdBoard->horizontalHeader()->sectionSize(3), 32);
    // Comments are 151 wide of their own and take whatever width the window has left.
    EXPECT_EQ(form->grdBoard->lastColumnOwnWidth(), 151);
    EXPECT_GE(form->grdBoard->horizontalHeader()->sectionSize(25), 151);
    EXPECT_FALSE(form->lblWillReturnAt->captionRect().isEmpty());
}

// Shuts the window down and starts it again. The widths set by hand must come back, while column
// 3, which was never resized, keeps its default.
TEST_F(BoardHeaderTest, WidthsSavedForABoardWithMoreSlotsComeBackAfterTheConnection) {
    shared({{"Scheduler", "Interval", "30"}});
    start();
    ASSERT_EQ(board().columnCount(), 26);
    form->grdBoard->horizontalHeader()->resizeSection(25, 260);
    form->grdBoard->horizontalHeader()->resizeSection(4, 40);
    // The form is detached from the data module before either one is destroyed, and the data
    // module goes before the form.
    form->setDataModule(nullptr);
    dm.reset();
    form.reset();

    start();
    EXPECT_EQ(form->grdBoard->horizontalHeader()->sectionSize(25), 260);
    EXPECT_EQ(form->grdBoard->horizontalHeader()->sectionSize(4), 40);
    EXPECT_EQ(form->grdBoard->horizontalHeader()->sectionSize(3), 32);
}
