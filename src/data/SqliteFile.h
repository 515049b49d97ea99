#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct sqlite3;

// A connection of its own to a database file, closed when it goes. Waits up to BusyWaitMs for a
// lock another connection holds. Failures throw FileError (opening) or DatabaseError.
class SqliteFile {
public:
    SqliteFile(const QString& Path, int Flags, int BusyWaitMs = 2000);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_db; }
    void exec(const QByteArray& Sql);
    // The first column of the first row, 0 when there is none.
    qint64 integer(const QByteArray& Sql);

private:
    sqlite3* m_db = nullptr;
};

// Told between steps of a page copy the share done (0 to 100).
using CopyProgress = std::function<void(int Percent)>;

// Writes every page of Source into Target in one write transaction of Target's, so that other
// connections to Target see either the old or the new content, never a mixture; a copy stopped
// half-way (by a failure or the end of the process) leaves the old content. False when
// Target stays busy for WaitMs; throws DatabaseError on any other failure.
bool CopyPagesInto(sqlite3* Target, sqlite3* Source, int WaitMs = 2000, const CopyProgress& Progress = {});
