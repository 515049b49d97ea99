/*
 * Forwards the user-name and memory-trim requests to the platform services.
 */
#include "util/Process.h"

#include "platform/MemoryTrim.h"
#include "platform/Services.h"

QString GetWindowsUserName() { return platform::system().userName(); }

void TrimWorkingSet() { platform::trimProcessMemory(); }
