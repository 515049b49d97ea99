/*
 * Gives tests a folder where writes fail for lack of space, either by filling a tmpfs of its own
 * around the callback or by running the callback in a forked child whose file-size limit is zero
 * and piping its string back; the mount's success decides which.
 */
#include "FullDisk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {
const char FillerName[] = ".filler";

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

QByteArray readAll(int fd) {
    QByteArray bytes;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
    return bytes;
}
}  // namespace

FullDisk::FullDisk(const QString& size) {
    if (!m_temp.isValid()) throw std::runtime_error("no temporary folder");
    const QString mountPoint = m_temp.filePath(QStringLiteral("disk"));
    QDir().mkpath(mountPoint);
    // mode=0777 sets the mount root's permissions so writes into it pass ordinary mode checks.
    const QByteArray options = ("size=" + size + ",mode=0777").toLatin1();
    m_mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    m_folder = mountPoint + '/';
}

FullDisk::~FullDisk() {
    // MNT_DETACH unmounts lazily, so a file still open there does not block it; m_temp then
    // removes the folder.
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

QString FullDisk::whileFull(const std::function<QString()>& write) {
    if (!m_mounted) return inChildWithoutSpace(write);
    fill();
    QString result;
    // The filler is removed even when write throws, so the tmpfs is not left full.
    try {
        result = write();
    } catch (...) {
        unfill();
        throw;
    }
    unfill();
    return result;
}

void FullDisk::fill() {
    const QByteArray name = QFile::encodeName(m_folder + FillerName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the filler file");
    // Large pieces first, then single bytes, until not one more byte fits.
    for (const qsizetype piece : {qsizetype(1) << 16, qsizetype(4096), qsizetype(1)})
        while (writeAll(fd, QByteArray(piece, 'x'))) {
        }
    ::close(fd);
}

void FullDisk::unfill() { QFile::remove(m_folder + FillerName); }

QString FullDisk::inChildWithoutSpace(const std::function<QString()>& write) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot start a child process");
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // With the limit at zero, any write that would extend a file fails with EFBIG instead of
        // killing the child, since SIGXFSZ is ignored above.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        QString result;
        try {
            result = write();
        } catch (const std::exception& e) {
            result = QStringLiteral("uncaught: ") + QString::fromUtf8(e.what());
        }
        // The pipe is not a regular file, so RLIMIT_FSIZE does not block this write.
        writeAll(channel[1], result.toUtf8());
        ::_exit(0);
    }
    ::close(channel[1]);
    // Reads until the child's write end closes at exit; the parent closed its own copy first so
    // EOF can arrive.
    const QByteArray bytes = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return QStringLiteral("the child process ended abnormally");
    return QString::fromUtf8(bytes);
}
