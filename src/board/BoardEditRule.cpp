/*
 * Decides whether a board cell may be edited, from its column, the row's In state and the user's
 * rights.
 */
#include "board/BoardEditRule.h"

bool CanEditBoardCell(const SecurityState& state, const BoardRow& row, int col, const SlotLayout& layout) {
    if (col <= 0 || col >= layout.ColumnCount()) return false;
    if (col >= layout.TimeLeftCol() && row.In) return false;
    return MayChangeRow(state, row.Name);
}
