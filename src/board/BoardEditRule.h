#pragma once

#include "board/BoardRow.h"
#include "board/SlotLayout.h"
#include "security/CommandRules.h"

// The board's editing rule: whether the user may change cell `col` of `row`. The name column
// never; "Time left", "Date to return" and "Comments" of an In row never; any other cell as the
// security state lets the user change the row.
bool CanEditBoardCell(const SecurityState& state, const BoardRow& row, int col, const SlotLayout& layout);
