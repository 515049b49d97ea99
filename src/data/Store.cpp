/*
 * Drives one SQLite connection handed in by Attach. A busy handler, WaitForLock, naps for growing
 * random times while another process holds the lock, up to the smaller of BusyTimeoutMs and the
 * current maximum wait. Begin, Commit and RunWrite then catch the StoreBusyError this produces and
 * retry with BackOff until MaxWaitMs has passed. Acquire and Release keep up to 64 prepared
 * statements keyed by their text for reuse. Detach must run before the connection is closed.
 */
#include "data/Store.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <cctype>
#include <cstring>

#include "data/Query.h"
#include "data/SqlDialect.h"

namespace {
constexpr int MaxIdleStatements = 64;

// Extended codes are on (see Attach), so the low byte is masked off and every variant of
// SQLITE_BUSY counts as busy.
bool IsBusy(int resultCode) { return (resultCode & 0xff) == SQLITE_BUSY; }
}  // namespace

QString DatabaseBusyText() {
    return QCoreApplication::translate("TStore", "The database is busy: another workstation is writing. Try again.");
}

bool IsReadOnlyError(const DatabaseError& Error) {
    for (const DbError& error : Error.errors())
        if ((error.nativeCode & 0xff) == SQLITE_READONLY) return true;
    return false;
}

TStore::~TStore() { Detach(); }

// Detaching first finalizes the previous connection's statements before the handle changes; the
// busy handler keeps this pointer, so the store must detach before it goes.
void TStore::Attach(sqlite3* Db) {
    Detach();
    m_db = Db;
    sqlite3_busy_handler(m_db, &TStore::WaitForLock, this);
    sqlite3_extended_result_codes(m_db, 1);
    // Double-quoted text is made a constant by the dialect translation; SQLite's own habit of
    // reading an unknown double-quoted name as text stays off, so nothing depends on it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // The cache size is set per connection, so a new connection must ask for it again.
    m_cacheSized = false;
    if (RegisterDialectFunctions(m_db) != SQLITE_OK) Throw();
}

void TStore::SetMaxWaitMs(int Ms) { m_maxWaitMs = Ms; }

int TStore::LockNapCeilingUs(int Count) {
    // Count is clamped so that 500 shifted left cannot overflow; for example Count 3 gives 4000
    // µs, and Count 7 gives 64000, capped to 50000.
    const int doublings = qBound(0, Count, 30);
    const qint64 ceiling = qint64(LockNapFirstUs) << doublings;
    return int(qMin<qint64>(ceiling, LockNapMaxUs));
}

int TStore::LockNapUs(int Count) {
    const int ceiling = LockNapCeilingUs(Count);
    // For a ceiling of 4000 the nap is 2000 to 4000 µs inclusive.
    return ceiling / 2 + int(QRandomGenerator::global()->bounded(ceiling / 2 + 1));
}

// Waiting workstations that looked at the lock every few milliseconds took the processor from the
// one holding it, so a burst of saves took ever longer: the naps grow (capped) and are random.
int TStore::WaitForLock(void* Store, int Count) {
    auto* store = static_cast<TStore*>(Store);
    // Count 0 is the first look of a new wait, so the clock restarts; returning 0 gives up and the
    // statement fails with SQLITE_BUSY.
    if (Count == 0) store->m_waitStartedMs = ClockMs();
    const qint64 waited = ClockMs() - store->m_waitStartedMs;
    const qint64 limit = qMin(BusyTimeoutMs, store->m_maxWaitMs);
    if (waited >= limit) return 0;
    // The last nap is cut to the time left plus 1 ms: after 1990 of 2000 ms it sleeps at most
    // 11000 µs.
    QThread::usleep(qMin<qint64>(LockNapUs(Count), (limit - waited) * 1000 + 1000));
    return 1;
}

void TStore::Detach() {
    for (TQuery* query : m_queries) query->Close();
    sqlite3_finalize(m_dataVersion);
    m_dataVersion = nullptr;
    FinalizeIdle();
    // Cleared last; from then on Release finalizes what it is given instead of keeping it.
    m_db = nullptr;
}

void TStore::FinalizeIdle() {
    for (sqlite3_stmt* statement : std::as_const(m_idle)) sqlite3_finalize(statement);
    m_idle.clear();
    m_idleOrder.clear();
}

void TStore::Throw() const { Throw(m_db, m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE); }

// Busy codes become StoreBusyError so the retry loops can catch them; the text comes from the
// connection when there is one, else from the code alone.
void TStore::Throw(sqlite3* Db, int ResultCode) {
    const QString text = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString::fromUtf8(sqlite3_errstr(ResultCode));
    const DbErrorList errors{DbError{text, ResultCode}};
    if (IsBusy(ResultCode)) throw StoreBusyError(text, errors);
    throw DatabaseError(text, errors);
}

qint64 TStore::ClockMs() {
    // Built once on first use; only differences between readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

bool TStore::BackOff(int Attempt, qint64 StartedMs) const {
    if (ClockMs() - StartedMs >= m_maxWaitMs) return false;
    // Ceilings of 10, 20, 40, up to 320 ms, then 500 from the sixth attempt on; the check comes
    // before the sleep, so the last sleep may run past MaxWaitMs.
    const int ceiling = qMin(500, 10 << qMin(Attempt, 6));
    QThread::msleep(ceiling / 2 + QRandomGenerator::global()->bounded(ceiling / 2 + 1));
    return true;
}

bool TStore::InTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

qint64 TStore::LastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

void TStore::ExecRaw(const char* Sql) {
    if (!m_db) throw DatabaseError(QStringLiteral("The database is not open."));
    const int rc = sqlite3_exec(m_db, Sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Throw(m_db, rc);
}

std::optional<qint64> TStore::DataVersion() {
    if (!m_db) return std::nullopt;
    // Prepared once and kept; a failed prepare yields nullopt and is tried again on the next call.
    if (!m_dataVersion && sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &m_dataVersion, nullptr) != SQLITE_OK)
        return std::nullopt;
    // A look that finds the file locked answers at once rather than holding the caller up.
    sqlite3_busy_handler(m_db, nullptr, nullptr);
    std::optional<qint64> version;
    if (sqlite3_step(m_dataVersion) == SQLITE_ROW) version = sqlite3_column_int64(m_dataVersion, 0);
    // The reset ends the read, so the statement holds no lock between looks.
    sqlite3_reset(m_dataVersion);
    sqlite3_busy_handler(m_db, &TStore::WaitForLock, this);
    return version;
}

void TStore::Begin() {
    const qint64 started = ClockMs();
    for (int attempt = 0;; ++attempt) {
        try {
            // Each attempt already waited in WaitForLock; a failure other than busy leaves the
            // loop at once.
            ExecRaw("BEGIN IMMEDIATE");
            return;
        } catch (const StoreBusyError&) {
            if (!BackOff(attempt, started)) throw;
        }
    }
}

void TStore::Commit() {
    const qint64 started = ClockMs();
    for (int attempt = 0;; ++attempt) {
        try {
            ExecRaw("COMMIT");
            return;
        } catch (const StoreBusyError&) {
            // The transaction stays open after a refused COMMIT; readers of other processes
            // still hold the file, so wait for them.
            if (!BackOff(attempt, started)) throw;
        }
    }
}

void TStore::Rollback() {
    // Its result is ignored; it runs only while a transaction is still open, since SQLite may
    // already have ended it.
    if (InTransaction()) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TStore::RunWrite(const std::function<void()>& Work) {
    // A nested call runs inline, and the outer call handles retries.
    if (InTransaction()) {
        Work();
        return;
    }
    const qint64 started = ClockMs();
    for (int attempt = 0;; ++attempt) {
        // Begin sits outside the try: once its own retries give up, its StoreBusyError leaves
        // RunWrite with nothing to roll back.
        Begin();
        try {
            Work();
            Commit();
            return;
        } catch (const StoreBusyError&) {
            Rollback();
            if (!BackOff(attempt, started)) throw;
        } catch (...) {
            Rollback();
            throw;
        }
    }
}

QString TStore::Translated(const QString& Sql) {
    auto found = m_translations.constFind(Sql);
    if (found != m_translations.constEnd()) return *found;
    // The whole cache is dropped at 512 entries, so it never holds more.
    if (m_translations.size() >= 512) m_translations.clear();
    const QString translated = TranslateToSqlite(Sql);
    m_translations.insert(Sql, translated);
    return translated;
}

bool TStore::HasStatementText(const char* Utf8Tail) {
    // A null pointer gives false; an unclosed block comment takes the rest. For example, "; --
    // end" gives false and "; SELECT 1" gives true.
    for (const char* p = Utf8Tail; p && *p;) {
        if (*p == ';' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return true;
        }
    }
    return false;
}

void TStore::KeepLargeReadsInMemory() {
    if (m_cacheSized) return;
    ExecRaw("PRAGMA cache_size = -32768");
    m_cacheSized = true;
}

sqlite3_stmt* TStore::Acquire(const QString& Sql, bool* HasMoreText) {
    if (!m_db) throw DatabaseError(QStringLiteral("The database is not open."));
    if (HasMoreText) *HasMoreText = false;
    // The statement is taken out of the idle cache, so two users never share one; it must come
    // back through Release.
    if (sqlite3_stmt* idle = m_idle.take(Sql)) {
        m_idleOrder.removeOne(Sql);
        return idle;
    }
    const QByteArray utf8 = Sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK) Throw(m_db, rc);
    // Text of only blanks or comments prepares to no statement.
    if (!statement) throw DatabaseError(QStringLiteral("The statement is empty."));
    if (HasMoreText) *HasMoreText = HasStatementText(tail);
    return statement;
}

void TStore::Release(const QString& Sql, sqlite3_stmt* Statement) {
    // Reset and cleared bindings let the next user start fresh.
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
    // If the same text is already idle, from a second copy prepared while the first was in use,
    // this one is finalized.
    if (!m_db || m_idle.contains(Sql)) {
        sqlite3_finalize(Statement);
        return;
    }
    m_idle.insert(Sql, Statement);
    m_idleOrder.append(Sql);
    // The oldest release goes first once more than 64 are idle.
    if (m_idleOrder.size() > MaxIdleStatements) sqlite3_finalize(m_idle.take(m_idleOrder.takeFirst()));
}

void TStore::Register(TQuery* Query) { m_queries.append(Query); }
void TStore::Unregister(TQuery* Query) { m_queries.removeOne(Query); }
