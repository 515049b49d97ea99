/*
 * On glibc Linux, gives freed heap memory back to the system; elsewhere it does nothing.
 */
#include "platform/MemoryTrim.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void trimProcessMemory() {
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
