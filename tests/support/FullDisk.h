#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// A folder on a file system that can be made full, for tests of what the program does when a write
// fails for lack of space. Where the process may mount file systems (root), the folder is a small
// tmpfs of its own; elsewhere it is an ordinary folder and "full" is a child process whose file-size
// limit is 0, so that every write it makes fails the way a full disk makes it fail.
class FullDisk {
public:
    explicit FullDisk(const QString& size = QStringLiteral("8m"));
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // The folder, ending with '/'.
    QString folder() const { return m_folder; }
    bool isTmpfs() const { return m_mounted; }

    // Runs write with no space left and returns what it returned (by custom the error text it
    // caught, empty when the write claimed success). On the tmpfs the space is filled first and
    // freed afterwards; otherwise write runs in a child process with the file-size limit.
    QString whileFull(const std::function<QString()>& write);

private:
    QString inChildWithoutSpace(const std::function<QString()>& write);
    void fill();
    void unfill();

    QTemporaryDir m_temp;
    QString m_folder;
    bool m_mounted = false;
};
