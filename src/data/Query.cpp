/*
 * Runs one SQL statement at a time over the store's connection. The text first goes through the
 * store's Translated; Acquire hands out a prepared statement and Release takes it back, or it is
 * finalized when the text held more than one statement. Named parameters are bound from a list
 * kept by name, and rows are read forward with sqlite3_step. Open stands on the first row, while
 * Next, First and RecordCount step or reset the same statement and keep m_rowsRead, m_eof and
 * m_recordCount in step. ExecSQL runs changing statements inside the store's RunWrite and hands
 * text with several statements to ExecScript.
 */
#include "data/Query.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "data/DayCount.h"
#include "data/Store.h"

namespace {

// Masks off the extended code, so extended busy codes also count as busy.
bool IsBusy(int resultCode) { return (resultCode & 0xff) == SQLITE_BUSY; }

// Throws the store's error for a statement that failed, after resetting it so that it holds no
// lock while the error travels.
[[noreturn]] void ThrowStatementError(sqlite3_stmt* statement, int resultCode) {
    sqlite3* db = sqlite3_db_handle(statement);
    // The message is read before the reset so that it describes the step that failed.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(statement);
    const DbErrorList errors{DbError{text, resultCode}};
    // Busy failures get their own type so callers can retry them.
    if (IsBusy(resultCode)) throw StoreBusyError(text, errors);
    throw DatabaseError(text, errors);
}

QString FirstWord(const char* sql) {
    const char* p = sql;
    while (*p && !std::isalpha(static_cast<unsigned char>(*p))) {
        if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            ++p;
        }
    }
    const char* start = p;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    return QString::fromLatin1(start, p - start).toUpper();
}

// Statements that change the file take the write lock up front; statements that manage
// transactions themselves, or cannot run inside one, run as they are.
bool NeedsWriteTransaction(sqlite3_stmt* statement) {
    if (sqlite3_stmt_readonly(statement)) return false;
    static const QStringList standalone{"VACUUM",    "BEGIN",   "COMMIT", "END",    "ROLLBACK",
                                        "SAVEPOINT", "RELEASE", "ATTACH", "DETACH", "PRAGMA"};
    return !standalone.contains(FirstWord(sqlite3_sql(statement)));
}

// Lets unique_ptr free a statement, so ExecScript frees each one even when running it throws.
struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, Finalizer>;

// Drops one leading prefix character, so ":Name", "@Name" and "Name" all set the same value.
QString WithoutPrefix(const QString& name) {
    return name.startsWith(u':') || name.startsWith(u'@') || name.startsWith(u'$') ? name.mid(1) : name;
}

}  // namespace

// The query is known to the store for its whole life; the destructor closes it first, so the
// statement goes back before unregistering.
TQuery::TQuery(TStore& Store, QString Name) : m_store(Store), m_name(std::move(Name)) { m_store.Register(this); }

TQuery::~TQuery() {
    Close();
    m_store.Unregister(this);
}

// New text also drops every parameter value.
void TQuery::SetSQL(const QString& Text) {
    Close();
    m_sql = Text;
    m_translated.clear();
    m_params.clear();
}

// A name that matches ignoring case replaces the earlier value; otherwise one is appended, so the
// list never holds two entries with the same name.
void TQuery::Store(const QString& Name, ParamValue Value) {
    const QString name = WithoutPrefix(Name);
    for (Param& p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = std::move(Value);
            return;
        }
    }
    m_params.push_back({name, std::move(Value)});
}

void TQuery::SetParam(const QString& Name, qint64 Value) { Store(Name, Value); }
void TQuery::SetParam(const QString& Name, double Value) { Store(Name, Value); }
void TQuery::SetParam(const QString& Name, const QString& Value) { Store(Name, Value); }
void TQuery::SetNullParam(const QString& Name) { Store(Name, std::monostate{}); }

// The day count comes from DateTimeToDays; an invalid value binds as NULL.
void TQuery::SetDateTimeParam(const QString& Name, const QDateTime& Value) {
    if (Value.isValid())
        Store(Name, DateTimeToDays(Value));
    else
        Store(Name, std::monostate{});
}

// Each placeholder is looked up by its name without the prefix character; an unnamed ? has no
// name, so it always fails, and the message shows its position.
void TQuery::Bind(sqlite3_stmt* Statement) const {
    const int count = sqlite3_bind_parameter_count(Statement);
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(Statement, i);
        const QString name = rawName ? QString::fromUtf8(rawName + 1) : QString();
        const Param* found = nullptr;
        for (const Param& p : m_params)
            if (!name.isEmpty() && p.name.compare(name, Qt::CaseInsensitive) == 0) found = &p;
        if (!found)
            throw DatabaseError(QStringLiteral("No value given for the parameter %1.")
                                    .arg(rawName ? QString::fromUtf8(rawName) : QString::number(i)));
        int rc = SQLITE_OK;
        if (const auto* integer = std::get_if<qint64>(&found->value)) {
            rc = sqlite3_bind_int64(Statement, i, *integer);
        } else if (const auto* real = std::get_if<double>(&found->value)) {
            rc = sqlite3_bind_double(Statement, i, *real);
        } else if (const auto* text = std::get_if<QString>(&found->value)) {
            const QByteArray utf8 = text->toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 ends with this branch.
            rc = sqlite3_bind_text(Statement, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(Statement, i);
        }
        if (rc != SQLITE_OK) TStore::Throw(sqlite3_db_handle(Statement), rc);
    }
}

void TQuery::Open() {
    Close();
    m_translated = m_store.Translated(m_sql);
    bool moreText = false;
    // Acquire reports in moreText whether text follows the first statement; such a statement is
    // not given back to the cache but finalized on Close.
    sqlite3_stmt* statement = m_store.Acquire(m_translated, &moreText);
    m_statement = statement;
    m_cacheable = !moreText;
    try {
        // A statement that returns rows must stand alone in its text.
        if (moreText) throw DatabaseError(QStringLiteral("Characters found after end of SQL statement."));
        Bind(statement);
        StartReading();
    } catch (...) {
        // Close gives back or finalizes the statement, so a failed Open leaves the query inactive.
        Close();
        throw;
    }
}

// Steps onto the first row, so Eof and an empty result are known right after Open; busy results
// are retried from a reset while no transaction is open and BackOff allows it. An empty result
// fixes the count at 0; otherwise it stays unknown (-1).
void TQuery::StartReading() {
    m_rowsRead = 0;
    m_recordCount = -1;
    m_fieldNames.clear();
    const qint64 started = TStore::ClockMs();
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW) {
            m_eof = false;
            // m_rowsRead counts rows stepped onto, the current one included.
            m_rowsRead = 1;
            return;
        }
        if (rc == SQLITE_DONE) {
            m_eof = true;
            m_recordCount = 0;
            return;
        }
        if (IsBusy(rc) && !m_store.InTransaction() && m_store.BackOff(attempt, started)) {
            sqlite3_reset(m_statement);
            continue;
        }
        ThrowStatementError(m_statement, rc);
    }
}

void TQuery::Next() {
    if (m_eof || !m_statement) return;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        ++m_rowsRead;
    } else if (rc == SQLITE_DONE) {
        m_eof = true;
        // Reaching the end fixes the count, so RecordCount needs no extra pass afterwards.
        m_recordCount = m_rowsRead;
    } else {
        // Eof is set before throwing, so reading the current row afterwards fails in CheckRow.
        m_eof = true;
        ThrowStatementError(m_statement, rc);
    }
}

void TQuery::First() {
    if (!m_statement) throw AppError(QStringLiteral("The query is not open."));
    // Already on the first row, with nothing to run again.
    if (m_rowsRead == 1 && !m_eof) return;
    const int known = m_recordCount;
    sqlite3_reset(m_statement);
    StartReading();
    // A count learned earlier survives the re-run, since StartReading resets it to -1 unless the
    // result is empty.
    if (m_recordCount < 0) m_recordCount = known;
}

// Counts by stepping through the whole result, then runs it again and steps forward to the old
// position; standing on row 3 of 10, it reads 10 rows, restarts on row 1, calls Next twice and
// returns 10. The count is kept, so later calls cost nothing.
int TQuery::RecordCount() {
    if (!m_statement) return 0;
    if (m_recordCount >= 0) return m_recordCount;
    const int position = m_rowsRead;
    sqlite3_reset(m_statement);
    int count = 0;
    int rc;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) ++count;
    if (rc != SQLITE_DONE) ThrowStatementError(m_statement, rc);
    sqlite3_reset(m_statement);
    StartReading();
    while (m_rowsRead < position && !m_eof) Next();
    m_recordCount = count;
    return count;
}

void TQuery::ReleaseStatement() {
    if (!m_statement) return;
    // Single-statement texts go back to the store under their translated text; others are
    // finalized here.
    if (m_cacheable)
        m_store.Release(m_translated, m_statement);
    else
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

// Text and parameters stay, so Open can run the same query again.
void TQuery::Close() {
    ReleaseStatement();
    m_eof = true;
    m_rowsRead = 0;
    m_recordCount = -1;
    m_fieldNames.clear();
}

// Steps to the end, discarding any rows, and returns how far the connection's running total of
// changes moved during the statement.
int TQuery::ExecOne(sqlite3_stmt* Statement) {
    sqlite3* db = sqlite3_db_handle(Statement);
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(Statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) ThrowStatementError(Statement, rc);
    const int changed = int(sqlite3_total_changes64(db) - before);
    sqlite3_reset(Statement);
    return changed;
}

int TQuery::ExecSQL() {
    Close();
    m_translated = m_store.Translated(m_sql);
    bool moreText = false;
    sqlite3_stmt* statement = m_store.Acquire(m_translated, &moreText);
    // The first statement is only used to see whether more follow; ExecScript prepares all of them
    // itself.
    if (moreText) {
        sqlite3_finalize(statement);
        return ExecScript();
    }
    int changed = 0;
    try {
        Bind(statement);
        // Changing statements run inside the store's RunWrite; read-only and standalone ones run
        // directly, with busy retries only outside a transaction.
        if (NeedsWriteTransaction(statement)) {
            m_store.RunWrite([&] { changed = ExecOne(statement); });
        } else {
            const qint64 started = TStore::ClockMs();
            for (int attempt = 0;; ++attempt) {
                try {
                    changed = ExecOne(statement);
                    break;
                } catch (const StoreBusyError&) {
                    // Inside an open transaction, or once BackOff gives up, the busy error goes to
                    // the caller.
                    if (m_store.InTransaction() || !m_store.BackOff(attempt, started)) throw;
                }
            }
        }
    } catch (...) {
        // The statement goes back to the store on failure as well as on success.
        m_store.Release(m_translated, statement);
        throw;
    }
    m_store.Release(m_translated, statement);
    return changed;
}

// Runs every statement of the translated text inside one RunWrite call. Each statement is prepared
// from where the last ended, bound from the same parameter list (so every parameter any of them
// names needs a value), run and freed; the result is the sum of their changes.
int TQuery::ExecScript() {
    int total = 0;
    m_store.RunWrite([&] {
        total = 0;
        const QByteArray utf8 = m_translated.toUtf8();
        const char* next = utf8.constData();
        for (int number = 1; TStore::HasStatementText(next); ++number) {
            const char* start = next;
            try {
                sqlite3_stmt* raw = nullptr;
                const int rc = sqlite3_prepare_v2(m_store.Handle(), next, -1, &raw, &next);
                if (rc != SQLITE_OK) TStore::Throw(m_store.Handle(), rc);
                // OK without a statement means only blanks or comments remain.
                if (!raw) break;
                StatementPtr statement(raw);
                Bind(raw);
                total += ExecOne(raw);
            } catch (const StoreBusyError&) {
                // Busy errors pass on unchanged, keeping their type.
                throw;
            } catch (const DatabaseError& error) {
                // Which of several statements failed, in the words it was written.
                const QString text = QString::fromUtf8(start, next > start ? int(next - start) : -1).trimmed();
                const QString message =
                    QStringLiteral("Statement %1 (%2): %3").arg(number).arg(text.left(120), error.message());
                throw DatabaseError(message, {DbError{message, error.errors().value(0).nativeCode}});
            }
        }
    });
    return total;
}

// Column information is available whenever a statement is prepared, even past the last row.
int TQuery::FieldCount() const { return m_statement ? sqlite3_column_count(m_statement) : 0; }

QString TQuery::FieldName(int Column) const {
    return m_statement ? QString::fromUtf8(sqlite3_column_name(m_statement, Column)) : QString();
}

QStringList TQuery::FieldNames() const {
    // Names are built on first use and cleared by Close and StartReading.
    if (m_fieldNames.isEmpty() && m_statement) {
        const int count = FieldCount();
        for (int i = 0; i < count; ++i) m_fieldNames.append(FieldName(i));
    }
    return m_fieldNames;
}

// Returns the first match, so of two columns with the same name the first wins.
int TQuery::FieldIndex(const QString& Name) const {
    const QStringList names = FieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TQuery::Field(const QString& Name) const {
    const int index = FieldIndex(Name);
    if (index < 0) throw AppError(QStringLiteral("%1: Field '%2' not found").arg(m_name, Name));
    return index;
}

ColumnKind TQuery::FieldKind(int Column) const {
    if (!m_statement) return ColumnKind::Unknown;
    const char* declared = sqlite3_column_decltype(m_statement, Column);
    const char* table = sqlite3_column_table_name(m_statement, Column);
    const char* origin = sqlite3_column_origin_name(m_statement, Column);
    const char* database = sqlite3_column_database_name(m_statement, Column);
    int autoIncrement = 0;
    // Auto-increment is looked up only for a column taken straight from a table; a computed column
    // has no declared type and is classified from an empty one.
    if (table && origin)
        sqlite3_table_column_metadata(sqlite3_db_handle(m_statement), database, table, origin, nullptr, nullptr,
                                      nullptr, nullptr, &autoIncrement);
    return ColumnKindOfDeclaredType(declared ? QString::fromUtf8(declared) : QString(), autoIncrement != 0);
}

TQuery::FieldSource TQuery::FieldOrigin(int Column) const {
    FieldSource source;
    if (!m_statement) return source;
    const char* table = sqlite3_column_table_name(m_statement, Column);
    const char* origin = sqlite3_column_origin_name(m_statement, Column);
    if (!table || !origin) return source;
    source.table = QString::fromUtf8(table);
    source.column = QString::fromUtf8(origin);
    const char* declared = nullptr;
    int primaryKey = 0;
    sqlite3_table_column_metadata(sqlite3_db_handle(m_statement), sqlite3_column_database_name(m_statement, Column),
                                  table, origin, &declared, nullptr, nullptr, &primaryKey, nullptr);
    // Set only for a primary key declared exactly INTEGER, letter case ignored: "id INTEGER
    // PRIMARY KEY" gives true, "id INT PRIMARY KEY" false.
    source.rowKey = primaryKey && declared && qstricmp(declared, "INTEGER") == 0;
    return source;
}

void TQuery::CheckRow(int Column) const {
    // Every row reader calls this first, so reading before Open, after the last row or outside the
    // columns throws AppError with the query's name.
    if (!m_statement || m_eof) throw AppError(QStringLiteral("%1: there is no current record").arg(m_name));
    if (Column < 0 || Column >= sqlite3_column_count(m_statement))
        throw AppError(QStringLiteral("%1: there is no column %2").arg(m_name).arg(Column));
}

bool TQuery::IsNull(int Column) const {
    CheckRow(Column);
    return sqlite3_column_type(m_statement, Column) == SQLITE_NULL;
}

qint64 TQuery::AsInteger(int Column) const {
    CheckRow(Column);
    return sqlite3_column_int64(m_statement, Column);
}

double TQuery::AsFloat(int Column) const {
    CheckRow(Column);
    return sqlite3_column_double(m_statement, Column);
}

QString TQuery::AsString(int Column) const {
    CheckRow(Column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, Column));
    // The length comes from sqlite3_column_bytes, read after the text, so a value holding NUL
    // characters is kept whole; NULL gives a null QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, Column)) : QString();
}

// Numbers are day counts; text is first tried as a number, then as ISO 8601, and text that is
// neither gives an invalid QDateTime.
QDateTime TQuery::AsDateTime(int Column) const {
    CheckRow(Column);
    switch (sqlite3_column_type(m_statement, Column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return DaysToDateTime(sqlite3_column_double(m_statement, Column));
        default: {
            const QString text = AsString(Column);
            bool isNumber = false;
            const double days = text.toDouble(&isNumber);
            return isNumber ? DaysToDateTime(days) : QDateTime::fromString(text, Qt::ISODate);
        }
    }
}

QDateTime TQuery::AsWallClock(int Column) const {
    CheckRow(Column);
    switch (sqlite3_column_type(m_statement, Column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return DaysToWallClock(sqlite3_column_double(m_statement, Column));
        default: {
            const QDateTime local = AsDateTime(Column);
            // Numbers go through DaysToWallClock; text is read as by AsDateTime and its date and
            // time are relabelled UTC unchanged, keeping the figures as they read.
            return local.isValid() ? QDateTime(local.date(), local.time(), Qt::UTC) : local;
        }
    }
}

// Keeps the stored type: an integer as qint64, a real as double, a blob as bytes and anything else
// as text.
QVariant TQuery::Value(int Column) const {
    CheckRow(Column);
    switch (sqlite3_column_type(m_statement, Column)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_statement, Column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_statement, Column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, Column)),
                              sqlite3_column_bytes(m_statement, Column));
        default: return AsString(Column);
    }
}
