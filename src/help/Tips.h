#pragma once

#include <QStringList>

// The tips of the day. Entry 0 is no tip; the tips are entries 1 to 15.
const QStringList& TipTexts();

// The tip a showing starts on: a number of 0 or past the last tip starts on tip 1.
int FirstTip(int startingTip, int entryCount);
// The next and the previous tip, going round from the last tip to the first and back.
int NextTip(int tip, int entryCount);
int PreviousTip(int tip, int entryCount);
