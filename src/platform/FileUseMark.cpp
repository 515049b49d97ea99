#include "platform/FileUseMark.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform {

#if defined(Q_OS_UNIX)
namespace {
// SQLite locks bytes from 1 GiB up to 1 GiB + 512; the mark stands well clear of them.
constexpr off_t MarkOffset = off_t(0x40000000) + 0x1000;

// Locks owned by the open file, not by the process: they conflict with other descriptors of this
// process too, and closing some other descriptor of the file leaves them alone.
#ifdef F_OFD_SETLK
constexpr int SetLock = F_OFD_SETLK;
constexpr int GetLock = F_OFD_GETLK;
#else
constexpr int SetLock = F_SETLK;
constexpr int GetLock = F_GETLK;
#endif

struct flock markRange(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = MarkOffset;
    range.l_len = 1;
    return range;
}

int openFile(const QString& path, int mode) {
    return ::open(QFile::encodeName(path).constData(), mode | O_CLOEXEC | O_NOCTTY);
}

bool isConflict(int error) { return error == EAGAIN || error == EACCES; }
}  // namespace

FileUseMark::~FileUseMark() { release(); }

FileUseMark::Result FileUseMark::take(const QString& Path) {
    release();
    const int fd = openFile(Path, O_RDONLY);
    if (fd < 0) return Result::Unsupported;
    struct flock range = markRange(F_RDLCK);
    if (::fcntl(fd, SetLock, &range) == 0) {
        m_descriptor = fd;
        return Result::Held;
    }
    const int error = errno;
    ::close(fd);
    return isConflict(error) ? Result::Refused : Result::Unsupported;
}

void FileUseMark::release() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = -1;
}

QByteArray FileUseMark::head(qint64 Size) const {
    if (m_descriptor < 0 || Size <= 0) return {};
    QByteArray bytes(Size, Qt::Uninitialized);
    const ssize_t read = ::pread(m_descriptor, bytes.data(), size_t(Size), 0);
    bytes.resize(read > 0 ? qsizetype(read) : 0);
    return bytes;
}

ExclusiveFileUse::ExclusiveFileUse(const QString& Path) {
    m_descriptor = openFile(Path, O_RDWR);
    if (m_descriptor >= 0) {
        struct flock range = markRange(F_WRLCK);
        if (::fcntl(m_descriptor, SetLock, &range) == 0) {
            m_acquired = true;
            return;
        }
        // A file system without locks cannot say who has the file open; only a conflict refuses.
        m_acquired = !isConflict(errno);
        return;
    }
    // Not writable by us: look without taking.
    m_descriptor = openFile(Path, O_RDONLY);
    if (m_descriptor < 0) {
        m_acquired = true;
        return;
    }
    struct flock range = markRange(F_WRLCK);
    m_acquired = ::fcntl(m_descriptor, GetLock, &range) != 0 || range.l_type == F_UNLCK;
}

ExclusiveFileUse::~ExclusiveFileUse() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

#else

FileUseMark::~FileUseMark() = default;
FileUseMark::Result FileUseMark::take(const QString&) { return Result::Unsupported; }
void FileUseMark::release() {}
QByteArray FileUseMark::head(qint64) const { return {}; }
ExclusiveFileUse::ExclusiveFileUse(const QString&) : m_acquired(true) {}
ExclusiveFileUse::~ExclusiveFileUse() = default;

#endif

}  // namespace platform
