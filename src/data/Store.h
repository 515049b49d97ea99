#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "util/Errors.h"

struct sqlite3;
struct sqlite3_stmt;
class TQuery;

// The store refused a statement because another process holds the file's lock. Retried with
// back-off for a bounded time before it reaches anyone as a DatabaseError.
class StoreBusyError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// What the user is told when a save gave up waiting for other workstations.
QString DatabaseBusyText();

// Whether the error is the store refusing a change to a file it may only read.
bool IsReadOnlyError(const DatabaseError& Error);

// The SQLite side of the one database connection: prepared statements (kept for reuse, since the
// program's statements bind their values and so repeat the same text), the dialect translation,
// and write transactions that survive other workstations holding the file for a moment.
//
// Several processes write the file at once. Every write runs inside BEGIN IMMEDIATE, which takes
// the write lock up front: SQLite can then always wait for it instead of answering "database is
// locked" to a reader that wants to become a writer. Each wait for the lock lasts up to
// BusyTimeoutMs; then the statement backs off and tries again until MaxWaitMs has passed.
class TStore {
public:
    static constexpr int BusyTimeoutMs = 2000;
    static constexpr int DefaultMaxWaitMs = 30000;

    // How long an interactive save waits for other workstations before it gives up and says so.
    static constexpr int InteractiveWaitMs = 3000;

    // How long a statement may wait for other processes before "database is locked" stands.
    void SetMaxWaitMs(int Ms);
    int MaxWaitMs() const { return m_maxWaitMs; }

    // A shorter wait for the life of the object (never a longer one).
    class WaitLimit {
    public:
        WaitLimit(TStore& Store, int Ms) : m_store(Store), m_previous(Store.MaxWaitMs()) {
            Store.SetMaxWaitMs(qMin(Ms, m_previous));
        }
        ~WaitLimit() { m_store.SetMaxWaitMs(m_previous); }
        WaitLimit(const WaitLimit&) = delete;
        WaitLimit& operator=(const WaitLimit&) = delete;

    private:
        TStore& m_store;
        int m_previous;
    };

    TStore() = default;
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    // Starts using an open SQLite connection (owned elsewhere): busy time-out, dialect functions.
    void Attach(sqlite3* Db);
    // Closes every query, finalizes every statement; the connection may be closed afterwards.
    void Detach();
    sqlite3* Handle() const { return m_db; }
    bool IsAttached() const { return m_db != nullptr; }

    // Runs Work in a write transaction and commits it. Inside a transaction already begun, Work
    // simply runs as part of it. When the file stays locked, Work is rolled back and run again
    // until MaxWaitMs has passed, so Work must touch nothing but the database.
    void RunWrite(const std::function<void()>& Work);
    bool InTransaction() const;
    // The row id of the last row this connection inserted.
    qint64 LastInsertId() const;

    // Runs a statement text without translation or parameters, for the program's own set-up.
    void ExecRaw(const char* Sql);

    // The file's change counter as this connection sees it: it moves whenever another connection
    // (another workstation) has committed a change since the last look, never for this
    // connection's own writes. Cheap enough to ask several times a second. It never waits for a
    // lock: nullopt while another process holds the file, or when nothing is attached.
    std::optional<qint64> DataVersion();

    // The store's current error as the program's error.
    [[noreturn]] void Throw() const;
    [[noreturn]] static void Throw(sqlite3* Db, int ResultCode);

    // How long a statement that found the lock taken naps before its Count-th look again (from 0):
    // a random time between half and all of a ceiling that doubles from LockNapFirstUs with every
    // look, up to LockNapMaxUs. Short naps first, so a lock held for a moment costs little; longer
    // ones when the file stays busy (a burst of saves at nine), so the waiting workstations leave
    // the processor to the one that holds the lock; random, so they do not look all at once.
    static constexpr int LockNapFirstUs = 500;
    static constexpr int LockNapMaxUs = 50000;
    static int LockNapCeilingUs(int Count);
    static int LockNapUs(int Count);

    // Sleeps for the Attempt-th back-off step; false, without sleeping, once MaxWaitMs have passed
    // since StartedMs. Used by every wait of the connection.
    bool BackOff(int Attempt, qint64 StartedMs) const;
    static qint64 ClockMs();

    // Lets the connection keep up to 32 MB of the file in memory (instead of 2 MB): a report reads
    // the whole time audit, which a larger file would otherwise read from disk again on every run.
    // The memory is taken only as far as the file is read. Waits for a lock like any statement.
    void KeepLargeReadsInMemory();

    // Statements for TQuery. Acquire gives a prepared statement of Sql (already translated) and
    // whether text follows it; Release puts it back for the next user of the same text.
    sqlite3_stmt* Acquire(const QString& Sql, bool* HasMoreText);
    void Release(const QString& Sql, sqlite3_stmt* Statement);
    QString Translated(const QString& Sql);
    // Whether anything but blanks, semicolons and comments is left in Utf8Tail.
    static bool HasStatementText(const char* Utf8Tail);

    void Register(TQuery* Query);
    void Unregister(TQuery* Query);

private:
    static int WaitForLock(void* Store, int Count);
    void Begin();
    void Commit();
    void Rollback();
    void FinalizeIdle();

    sqlite3* m_db = nullptr;
    int m_maxWaitMs = DefaultMaxWaitMs;
    bool m_cacheSized = false;
    qint64 m_waitStartedMs = 0;
    QHash<QString, sqlite3_stmt*> m_idle;
    QList<QString> m_idleOrder;
    QHash<QString, QString> m_translations;
    QList<TQuery*> m_queries;
    sqlite3_stmt* m_dataVersion = nullptr;
};
