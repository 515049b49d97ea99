#include "platform/RunningMarker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#elif defined(Q_OS_WIN)
#include <QSharedMemory>
#endif

namespace platform {
namespace {
#if defined(Q_OS_UNIX)
// Opens an existing marker file, or makes it (readable by everyone, so that every user can hold
// it too). Never follows a link; an existing file of another user in a shared folder is opened
// for reading only, which is all a shared lock needs.
int openMarkerFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}
#endif
}  // namespace

QStringList RunningMarker::markerFiles(const QString& name) {
    QStringList files{QDir(QDir::tempPath()).filePath(name)};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QDir(runtime) != QDir(QDir::tempPath()))
        files << QDir(runtime).filePath(name);
    return files;
}

#if defined(Q_OS_UNIX)

RunningMarker::RunningMarker(const QString& name) {
    for (const QString& path : markerFiles(name)) {
        const int fd = openMarkerFile(path);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            m_holds.push_back({fd, nullptr});
        else
            ::close(fd);
    }
}

// Closing the files lets go of the locks; the system does the same when the process ends.
RunningMarker::~RunningMarker() {
    for (const Hold& hold : m_holds) ::close(hold.descriptor);
}

bool RunningMarker::exists(const QString& name) {
    for (const QString& path : markerFiles(name)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);  // an exclusive lock taken only to look is given back at once
        if (held) return true;
    }
    return false;
}

#else

// Elsewhere the marker is a named shared-memory segment of the same name.
RunningMarker::RunningMarker(const QString& name) {
    auto marker = std::make_unique<QSharedMemory>(name);
    if (marker->create(1) || marker->attach()) m_holds.push_back({-1, std::move(marker)});
}

RunningMarker::~RunningMarker() = default;

bool RunningMarker::exists(const QString& name) {
    QSharedMemory probe(name);
    if (!probe.attach(QSharedMemory::ReadOnly)) return false;
    probe.detach();
    return true;
}

#endif

bool RunningMarker::isHeld() const { return !m_holds.empty(); }

}  // namespace platform
