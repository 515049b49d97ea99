/*
 * Wraps one SQLite connection with helpers that throw on failure, and copies a whole database into
 * another through SQLite's online backup, retrying while the target is locked.
 */
#include "data/SqliteFile.h"

#include <sqlite3.h>

#include <QFile>
#include <QThread>

#include "data/Store.h"
#include "util/Errors.h"

SqliteFile::SqliteFile(const QString& Path, int Flags, int BusyWaitMs) {
    // The message is read before sqlite3_close, since the handle SQLite may hand back on a failed
    // open is gone after it.
    if (sqlite3_open_v2(QFile::encodeName(Path).constData(), &m_db, Flags, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        throw FileError(QStringLiteral("Could not open %1: %2").arg(Path, reason));
    }
    // The time-out covers every statement on this connection, including those of exec and integer.
    sqlite3_busy_timeout(m_db, BusyWaitMs);
}

SqliteFile::~SqliteFile() { sqlite3_close(m_db); }

void SqliteFile::exec(const QByteArray& Sql) {
    if (sqlite3_exec(m_db, Sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// Only the first statement of Sql is prepared and stepped once; any text after it is ignored.
qint64 SqliteFile::integer(const QByteArray& Sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, Sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    const int rc = sqlite3_step(statement);
    const qint64 result = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    // Finalized before the result is checked, so no statement is left behind when it throws.
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    return result;
}

bool CopyPagesInto(sqlite3* Target, sqlite3* Source, int WaitMs, const CopyProgress& Progress) {
    constexpr int PagesPerStep = 256;
    sqlite3_backup* backup = sqlite3_backup_init(Target, "main", Source, "main");
    if (!backup) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(Target)));
    const qint64 started = TStore::ClockMs();
    int rc = SQLITE_OK;
    // Target's write transaction stays open from the first step to the last, so the pages land
    // together or not at all.
    while (true) {
        // With a progress callback the copy goes 256 pages per step so it can report between
        // steps; without one, -1 copies every page in a single step.
        rc = sqlite3_backup_step(backup, Progress ? PagesPerStep : -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // The wait is measured from the start of the whole copy, not from the last step, with
            // a look every 50 ms.
            if (TStore::ClockMs() - started >= WaitMs) break;
            QThread::msleep(50);
            continue;
        }
        // SQLITE_DONE also leaves the loop here.
        if (rc != SQLITE_OK) break;
        const int total = sqlite3_backup_pagecount(backup);
        const int done = total - sqlite3_backup_remaining(backup);
        // With 1000 pages and 744 remaining, done is 256 and 25 is reported; the qint64 product
        // keeps done * 100 from overflowing.
        if (Progress) Progress(total > 0 ? int(qint64(done) * 100 / total) : 100);
    }
    // Runs on every path before the result is judged, releasing the backup object.
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return false;
    if (rc != SQLITE_DONE) throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}
