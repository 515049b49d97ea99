#pragma once

#include <QString>

// The operating-system user running the program, whole; callers cut it to the length they store.
QString GetWindowsUserName();

// Gives memory the process no longer uses back to the system.
void TrimWorkingSet();
