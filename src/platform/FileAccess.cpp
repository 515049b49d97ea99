#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

bool MayWrite(const QString& Path) {
#if defined(Q_OS_UNIX)
    // The effective rights, as an open would be judged (not the real user's, as access() does).
    return ::faccessat(AT_FDCWD, QFile::encodeName(Path).constData(), W_OK, AT_EACCESS) == 0;
#else
    return QFileInfo(Path).isWritable();
#endif
}

}  // namespace platform
