#pragma once

namespace platform {

// Asks the system to take back memory the process has freed (the heap's address-space reserve
// for large pages stays).
void trimProcessMemory();

// Lets the heap keep and reuse large blocks instead of mapping and returning them each time they
// are freed: Qt's printing takes two 10 MB buffers for every page it prints. What stays free is
// still returned by trimProcessMemory. New heap memory comes in large pages where the system
// offers them. Called once at start.
void keepLargeBlocksForReuse();

}  // namespace platform
