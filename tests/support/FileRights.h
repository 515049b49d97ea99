#pragma once

#include <QString>

// While it lives, the process's file access is judged by the files' modes even when the tests run
// as root: the rights that let an administrator read and write anything are set aside (and given
// back afterwards). Lets a test make a folder or a file read-only, or unreadable, for real.
class ScopedOrdinaryFileRights {
public:
    ScopedOrdinaryFileRights();
    ~ScopedOrdinaryFileRights();
    ScopedOrdinaryFileRights(const ScopedOrdinaryFileRights&) = delete;
    ScopedOrdinaryFileRights& operator=(const ScopedOrdinaryFileRights&) = delete;

private:
    unsigned m_saved[2] = {0, 0};
    bool m_changed = false;
};

// Sets a file's or folder's mode (for example 0555 for a read-only folder) and puts the old one
// back afterwards, so the test's temporary folder can still be removed.
class ScopedMode {
public:
    ScopedMode(const QString& path, unsigned mode);
    ~ScopedMode();
    ScopedMode(const ScopedMode&) = delete;
    ScopedMode& operator=(const ScopedMode&) = delete;

private:
    QString m_path;
    unsigned m_saved = 0;
};
