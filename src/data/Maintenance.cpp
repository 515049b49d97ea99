#include "data/Maintenance.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <limits>

#include "data/Administration.h"
#include "data/Schema.h"
#include "data/SqliteFile.h"
#include "data/Store.h"
#include "util/Errors.h"

namespace {
// Handed to CopyPagesInto with the live and rebuilt handles; a false result from that call becomes
// the exclusive-use error.
constexpr int ExclusiveWaitMs = 2000;
// Qt date format for the stamp in the damaged copy's name; it uses only digits, hyphens and an
// underscore, so the result is usable in a file name.
constexpr const char* StampFormat = "yyyy-MM-dd_hh-mm-ss";

// One message for both places where other connections can keep the file busy, the page copy and
// the VACUUM; the path is shown with the platform's separators.
AppError exclusiveUseError(const QString& path) {
    return AppError(QStringLiteral("Error opening %1 for exclusive use.").arg(QDir::toNativeSeparators(path)));
}

// Returns every line of the check other than "ok", so a sound file yields an empty list; if
// preparing or stepping fails, SQLite's error text is added, so a file too broken to check still
// counts as damaged.
QStringList integrityProblems(sqlite3* db) {
    QStringList problems;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            if (line != QLatin1String("ok")) problems << line;
        }
    if (rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return problems;
}

// Double-quotes an identifier and doubles any quote inside it, so a table named a"b becomes "a""b"
// and can go into generated SQL.
QString quotedName(const QString& name) { return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"'; }

// What copying one table produced: the rows whose insert finished, and whether any part of the
// table could not be read or copied.
struct TableCopy {
    qint64 rows = 0;
    bool lostSome = false;
};

// Copies the readable rows of one table, stepping over stretches that cannot be read.
TableCopy copyReadableRows(sqlite3* from, sqlite3* to, const QString& table) {
    TableCopy result;
    const QByteArray select =
        QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ?1 ORDER BY rowid").arg(quotedName(table)).toUtf8();
    sqlite3_stmt* read = nullptr;
    // A table whose SELECT cannot even be prepared counts as lost, with no rows.
    if (sqlite3_prepare_v2(from, select.constData(), -1, &read, nullptr) != SQLITE_OK) {
        result.lostSome = true;
        return result;
    }
    // Column 0 of the SELECT is the rowid, so columns counts only the table's own columns; for a
    // table of 3 columns the SELECT has 4 and marks gets 4 placeholders.
    const int columns = sqlite3_column_count(read) - 1;
    QStringList marks;
    for (int i = 0; i <= columns; ++i) marks << QStringLiteral("?");
    const QByteArray insert = QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)")
                                  .arg(
                                      quotedName(table),
                                      [&] {
                                          QStringList names;
                                          for (int i = 1; i <= columns; ++i)
                                              names << quotedName(QString::fromUtf8(sqlite3_column_name(read, i)));
                                          return names.join(',');
                                      }(),
                                      marks.join(','))
                                  .toUtf8();
    sqlite3_stmt* write = nullptr;
    // If the INSERT cannot be prepared in the rebuilt file, for instance because its table lacks a
    // column the damaged one has, the read statement is freed and the table counts as lost.
    if (sqlite3_prepare_v2(to, insert.constData(), -1, &write, nullptr) != SQLITE_OK) {
        sqlite3_finalize(read);
        result.lostSome = true;
        return result;
    }
    // Starting below every possible rowid makes the first pass read the whole table; after holds
    // the last rowid read and jump the next skip distance.
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 jump = 1;
    // At most 40 failed passes per table; after that the rest of the table is given up, and
    // lostSome is already set.
    for (int failures = 0; failures < 40;) {
        sqlite3_reset(read);
        sqlite3_bind_int64(read, 1, after);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            after = sqlite3_column_int64(read, 0);
            // A good row resets the skip distance, so the next damaged stretch is again probed
            // from one rowid past it.
            jump = 1;
            // Binds the rowid to ?1 and then each table column, so rows keep their rowids in the
            // rebuilt file.
            for (int i = 0; i <= columns; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            // An insert that does not finish is neither counted nor raised; the reset readies the
            // statement for the next row.
            if (sqlite3_step(write) == SQLITE_DONE) ++result.rows;
            sqlite3_reset(write);
        }
        if (rc == SQLITE_DONE) break;
        // A damaged stretch: go on past it, further each time it is still unreadable.
        result.lostSome = true;
        ++failures;
        // If no row has been read yet, probing starts counting from rowid 0.
        if (after == std::numeric_limits<qint64>::min()) after = 0;
        // Skips grow 1, 4, 16, 64 and so on: after a last good rowid of 100, successive failing
        // passes resume above 101, then 105, then 121, then 185.
        after += jump;
        jump *= 4;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return result;
}

// Maps each table's name to its CREATE text from sqlite_master, leaving out SQLite's own tables; a
// failed prepare gives an empty map, and a NULL definition becomes an empty byte array.
QHash<QString, QByteArray> userTables(sqlite3* db) {
    QHash<QString, QByteArray> tables;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'",
                           -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                          QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
    sqlite3_finalize(statement);
    return tables;
}

void rebuildInPlace(sqlite3* live, const QString& databasePath, RepairReport& report) {
    // The rebuilt file lives only in this temporary folder, which is removed when work goes out of
    // scope.
    QTemporaryDir work;
    if (!work.isValid()) throw FileError(QStringLiteral("Could not make a temporary folder for the repair."));
    const QString rebuiltPath = work.filePath(QStringLiteral("rebuilt.mdb"));
    // The fresh file gets the program's schema; its tables, plus any recreated below, decide which
    // tables are copied.
    CreateDatabaseFile(rebuiltPath);
    SqliteFile rebuilt(rebuiltPath, SQLITE_OPEN_READWRITE);
    const QHash<QString, QByteArray> known = userTables(rebuilt.handle());
    const QHash<QString, QByteArray> damaged = userTables(live);
    // Tables of the office's own making come along too, as far as their definition can be read.
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it)
        if (!known.contains(it.key()) && !it.value().isEmpty())
            sqlite3_exec(rebuilt.handle(), it.value().constData(), nullptr, nullptr, nullptr);
    // All inserts into the rebuilt file share one transaction.
    rebuilt.exec("BEGIN");
    // Rows are read from the damaged live connection into each table the rebuilt file now holds.
    for (const QString& table : userTables(rebuilt.handle()).keys()) {
        const TableCopy copy = copyReadableRows(live, rebuilt.handle(), table);
        report.RowsKept += copy.rows;
        if (copy.lostSome) ++report.TablesWithLosses;
    }
    rebuilt.exec("COMMIT");
    // A false result becomes the exclusive-use error, and Rebuilt stays false.
    if (!CopyPagesInto(live, rebuilt.handle(), ExclusiveWaitMs)) throw exclusiveUseError(databasePath);
    report.Rebuilt = true;
}

// Names a file beside path: for /data/shop.mdb and the word damaged it gives
// /data/shop.damaged-<stamp>.mdb.
QString stampedSibling(const QString& path, const QString& word, const QDateTime& now) {
    const QFileInfo info(path);
    return info.path() + '/' + info.completeBaseName() + '.' + word + '-' + now.toString(StampFormat) + '.' +
           info.suffix();
}
}  // namespace

// The check comes first; a damaged file is copied and rebuilt; VACUUM runs last in every case, so
// a sound file is only compacted.
RepairReport RepairDatabase(TStore& Live, const QString& DatabasePath, const QDateTime& Now) {
    if (!Live.IsAttached()) throw DatabaseError(QStringLiteral("The database is not open."));
    RepairReport report;
    report.BytesBefore = QFileInfo(DatabasePath).size();
    report.ProblemsFound = integrityProblems(Live.Handle());
    if (!report.ProblemsFound.isEmpty()) {
        report.DamagedCopy = stampedSibling(DatabasePath, QStringLiteral("damaged"), Now);
        // The copy is taken before the rebuild touches the live file; its result is not checked,
        // so the report names the path either way.
        QFile::copy(DatabasePath, report.DamagedCopy);
        rebuildInPlace(Live.Handle(), DatabasePath, report);
    }
    try {
        // A busy store here means other connections hold the file; it is reported with the same
        // exclusive-use text as the rebuild.
        Live.ExecRaw("VACUUM");
    } catch (const StoreBusyError&) {
        throw exclusiveUseError(DatabasePath);
    }
    report.BytesAfter = QFileInfo(DatabasePath).size();
    return report;
}
