/*
 * Gives a test its own raw SQLite connection to the database file, so it can read and change rows
 * beside the program's own connection. Every statement goes through prepare, which compiles it and
 * binds the values to its "?" marks by position. exec steps it once and reports the inserted row
 * id, while value and row step once and turn the first row's columns into QVariants. Errors never
 * throw: they are recorded as test failures and the call returns 0 or an empty result, so the test
 * keeps running.
 */
#include "OtherWorkstation.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

namespace {
// Maps the column's storage class to a QVariant: integers become qint64, reals become double and
// text becomes a UTF-8 decoded QString. Any other type, NULL among them, becomes a valid but null
// QString, so value() can tell it apart from "no row".
QVariant columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        default: return QVariant(QMetaType(QMetaType::QString));  // NULL: valid but null
    }
}

// Bools and every integer type bind as 64-bit integers (true becomes 1), and doubles bind as
// reals. Anything else binds as NULL when null, or else as its string form. SQLITE_TRANSIENT makes
// SQLite copy the text, because the QByteArray dies at the end of the branch.
void bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: sqlite3_bind_int64(statement, index, value.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(statement, index, value.toDouble()); break;
        default:
            if (value.isNull()) {
                sqlite3_bind_null(statement, index);
            } else {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
    }
}
}  // namespace

RawDb::RawDb(const QString& path, bool create) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // Without create, a missing file is an error rather than a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path.toStdString();
    // Waits up to five seconds for a lock held by another connection instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 5000);
}

RawDb::~RawDb() { sqlite3_close(m_db); }

sqlite3_stmt* RawDb::prepare(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        return nullptr;
    }
    // SQLite parameter indexes start at 1, so values[0] binds the first "?".
    for (int i = 0; i < values.size(); ++i) bind(statement, i + 1, values[i]);
    return statement;
}

qint64 RawDb::exec(const QString& sql, const QVariantList& values) {
    if (values.isEmpty()) {
        // Several statements at once, as a script would run them.
        char* error = nullptr;
        // sqlite3_last_insert_rowid keeps the id of any earlier insert, so the change counter
        // taken before the script tells whether this script changed anything at all; when it did
        // not, 0 is returned.
        const qint64 before = sqlite3_total_changes64(m_db);
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "");
            sqlite3_free(error);
            return 0;
        }
        return sqlite3_total_changes64(m_db) > before ? sqlite3_last_insert_rowid(m_db) : 0;
    }
    sqlite3_stmt* statement = prepare(sql, values);
    if (!statement) return 0;
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    // Only a statement that ran to completion and changed rows reports the last insert id; a step
    // that stopped on a result row gives 0.
    return rc == SQLITE_DONE && sqlite3_changes(m_db) > 0 ? sqlite3_last_insert_rowid(m_db) : 0;
}

QVariant RawDb::value(const QString& sql, const QVariantList& values) {
    const QVariantList first = row(sql, values);
    // An invalid QVariant means there was no row; a NULL in the first column still comes back
    // valid through columnValue.
    return first.isEmpty() ? QVariant() : first.first();
}

QVariantList RawDb::row(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = prepare(sql, values);
    if (!statement) return {};
    QVariantList result;
    // Only the first row is read; finalize discards the rest.
    if (sqlite3_step(statement) == SQLITE_ROW)
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            result << columnValue(statement, column);
    sqlite3_finalize(statement);
    return result;
}
