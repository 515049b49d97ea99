#pragma once

namespace platform {

// Asks the system to take back memory the process has freed.
void trimProcessMemory();

}  // namespace platform
