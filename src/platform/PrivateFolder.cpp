#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <cstdlib>
#endif

namespace platform {

#if defined(Q_OS_UNIX)

bool IsPrivateFolder(const QString& Path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(Path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString PrivateFolderUnder(const QString& Parent, const QString& Name) {
    const QString parent = QDir::cleanPath(Parent);
    const QString wanted = parent + QLatin1Char('/') + Name;
    const QByteArray wantedName = QFile::encodeName(wanted);
    // mkdir never follows a link and fails on anything already there.
    if (::mkdir(wantedName.constData(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(wanted)) return wanted;
    }
    QByteArray pattern = QFile::encodeName(wanted + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data())) return QFile::decodeName(pattern);
    return {};
}

#else

bool IsPrivateFolder(const QString& Path) { return QDir(Path).exists(); }

// The user's own temporary folder is private already on systems without Unix folder modes.
QString PrivateFolderUnder(const QString& Parent, const QString& Name) {
    const QString wanted = QDir::cleanPath(Parent) + QLatin1Char('/') + Name;
    return QDir().mkpath(wanted) ? wanted : QString();
}

#endif

}  // namespace platform
