/*
 * Drops the capabilities that bypass file-permission checks from the process's effective set, and
 * changes a path's mode, each undone in the destructor.
 */
#include "FileRights.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>

namespace {
// The rights that override file modes: reading, writing, searching and owning any file.
constexpr unsigned OverridingRights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Wraps capget and capset with the version-3 header, which takes two data words covering
// capabilities 0-31 and 32-63; pid 0 means the calling thread.
bool capabilities(bool set, __user_cap_data_struct data[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

ScopedOrdinaryFileRights::ScopedOrdinaryFileRights() {
    __user_cap_data_struct data[2] = {};
    if (!capabilities(false, data)) return;
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    // Only word 0 is masked because all three rights have numbers below 32; the permitted set is
    // left alone, so the destructor can raise them again.
    data[0].effective &= ~OverridingRights;
    m_changed = capabilities(true, data);
}

ScopedOrdinaryFileRights::~ScopedOrdinaryFileRights() {
    if (!m_changed) return;
    __user_cap_data_struct data[2] = {};
    if (!capabilities(false, data)) return;
    data[0].effective = m_saved[0];
    data[1].effective = m_saved[1];
    capabilities(true, data);
}

ScopedMode::ScopedMode(const QString& path, unsigned mode) : m_path(path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) m_saved = info.st_mode & 07777;
    ::chmod(QFile::encodeName(path).constData(), mode);
}

ScopedMode::~ScopedMode() { ::chmod(QFile::encodeName(m_path).constData(), m_saved); }
