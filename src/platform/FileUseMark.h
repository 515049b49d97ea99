#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Tells other processes, on this machine or on another one sharing the folder, that this process
// has a file open: a shared lock on one byte far beyond anything the database engine locks. The
// system drops it when the process ends. A process that wants to rename or replace the file
// takes the same byte exclusively (ExclusiveFileUse), which succeeds only while nobody holds the
// mark, and keeps newcomers out until it is done.
//
// The descriptor it keeps open must be closed only after the database engine has closed the
// file: on POSIX systems closing any descriptor of a file drops the process's record locks on it.
class FileUseMark {
public:
    enum class Result { Held, Refused, Unsupported };

    FileUseMark() = default;
    ~FileUseMark();
    FileUseMark(const FileUseMark&) = delete;
    FileUseMark& operator=(const FileUseMark&) = delete;

    // Marks Path as used. Refused: another process is replacing the file right now. Unsupported:
    // the file cannot be opened or the file system keeps no locks; the caller goes on without.
    Result take(const QString& Path);
    void release();
    bool held() const { return m_descriptor >= 0; }
    // The first Size bytes of the marked file, read through the mark's own descriptor (so that no
    // other descriptor of the file is opened and closed while the store may hold locks on it).
    QByteArray head(qint64 Size) const;

private:
    int m_descriptor = -1;
};

// Holds Path's use mark exclusively for its life, when no other process holds it.
class ExclusiveFileUse {
public:
    explicit ExclusiveFileUse(const QString& Path);
    ~ExclusiveFileUse();
    ExclusiveFileUse(const ExclusiveFileUse&) = delete;
    ExclusiveFileUse& operator=(const ExclusiveFileUse&) = delete;

    // False when another process holds the mark (has the file open).
    bool acquired() const { return m_acquired; }

private:
    int m_descriptor = -1;
    bool m_acquired = false;
};

}  // namespace platform
