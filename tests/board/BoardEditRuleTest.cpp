/*
 * Checks CanEditBoardCell against a table of security states and rows. For each case it collects
 * the columns in the sample that the rule allows and compares that list with the expected one. The
 * sample covers both edges of the slot range and the columns after it.
 */
#include <gtest/gtest.h>

#include "board/BoardEditRule.h"

TEST(BoardEditRuleTest, WhichCellsOfWhichRowMayChange) {
    const SlotLayout layout(QTime(8, 0), QTime(17, 0), 60);  // slots 3..12, time left 13, date 14, comment 15
    const SecurityState off{false, true, slNone, false, ""};
    const SecurityState nobody{true, false, slNone, false, ""};
    const SecurityState clerk{true, false, slUser, true, "Clerk"};
    const SecurityState admin{true, true, slAdmin, true, "Boss"};
    BoardRow clerkOut;
    clerkOut.Name = "Clerk";
    BoardRow clerkIn = clerkOut;
    clerkIn.In = true;
    BoardRow bossOut;
    bossOut.Name = "Boss";

    struct Case {
        const char* name;
        SecurityState state;
        BoardRow row;
        QList<int> editable;  // of the columns 0, 1, 2, 3, 12, 13, 14, 15, 16
    };
    const QList<int> columns = {0, 1, 2, 3, 12, 13, 14, 15, 16};
    // Only an Out row opens columns 13 to 15; an In row keeps columns 1, 2 and the slots. Columns
    // 0 and 16 appear in no expected list, so every case here must refuse them.
    const QList<Case> cases = {
        {"security off, Out row", off, clerkOut, {1, 2, 3, 12, 13, 14, 15}},
        {"security off, In row", off, clerkIn, {1, 2, 3, 12}},
        {"nobody logged in", nobody, clerkOut, {}},
        {"own Out row", clerk, clerkOut, {1, 2, 3, 12, 13, 14, 15}},
        {"own In row", clerk, clerkIn, {1, 2, 3, 12}},
        {"someone else's row", clerk, bossOut, {}},
        {"administrator, any row", admin, clerkOut, {1, 2, 3, 12, 13, 14, 15}},
        {"administrator, In row", admin, clerkIn, {1, 2, 3, 12}},
    };
    for (const Case& c : cases) {
        QList<int> editable;
        for (int col : columns)
            if (CanEditBoardCell(c.state, c.row, col, layout)) editable << col;
        // All cases share this one assertion, so the case name labels which one failed.
        EXPECT_EQ(editable, c.editable) << c.name;
    }
}
