#include "data/Maintenance.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <limits>
#include <system_error>

#include "data/Administration.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "util/Errors.h"

namespace {
constexpr int ExclusiveWaitMs = 2000;
constexpr const char* StampFormat = "yyyy-MM-dd_hh-mm-ss";

QString withSeparator(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

AppError exclusiveUseError(const QString& path) {
    return AppError(QStringLiteral("Error opening %1 for exclusive use.").arg(QDir::toNativeSeparators(path)));
}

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

// A connection of its own to a file, closed when it goes.
class Connection {
public:
    Connection(const QString& path, int flags) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            throw FileError(QStringLiteral("Could not open %1: %2").arg(path, reason));
        }
        sqlite3_busy_timeout(m_db, ExclusiveWaitMs);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return m_db; }
    void exec(const QByteArray& sql) {
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

private:
    sqlite3* m_db = nullptr;
};

// Writes every page of Source into Target under Target's locks; other connections to Target see
// the new content at their next statement. False when Target stays busy.
bool copyPagesInto(sqlite3* target, sqlite3* source) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(target)));
    const qint64 started = TStore::ClockMs();
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) QThread::msleep(50);
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && TStore::ClockMs() - started < ExclusiveWaitMs);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return false;
    if (rc != SQLITE_DONE) throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

QString quotedName(const QString& name) { return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"'; }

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
    if (sqlite3_prepare_v2(from, select.constData(), -1, &read, nullptr) != SQLITE_OK) {
        result.lostSome = true;
        return result;
    }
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
    if (sqlite3_prepare_v2(to, insert.constData(), -1, &write, nullptr) != SQLITE_OK) {
        sqlite3_finalize(read);
        result.lostSome = true;
        return result;
    }
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 jump = 1;
    for (int failures = 0; failures < 40;) {
        sqlite3_reset(read);
        sqlite3_bind_int64(read, 1, after);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            after = sqlite3_column_int64(read, 0);
            jump = 1;
            for (int i = 0; i <= columns; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            if (sqlite3_step(write) == SQLITE_DONE) ++result.rows;
            sqlite3_reset(write);
        }
        if (rc == SQLITE_DONE) break;
        // A damaged stretch: go on past it, further each time it is still unreadable.
        result.lostSome = true;
        ++failures;
        if (after == std::numeric_limits<qint64>::min()) after = 0;
        after += jump;
        jump *= 4;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return result;
}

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
    QTemporaryDir work;
    if (!work.isValid()) throw FileError(QStringLiteral("Could not make a temporary folder for the repair."));
    const QString rebuiltPath = work.filePath(QStringLiteral("rebuilt.mdb"));
    CreateDatabaseFile(rebuiltPath);
    Connection rebuilt(rebuiltPath, SQLITE_OPEN_READWRITE);
    const QHash<QString, QByteArray> known = userTables(rebuilt.handle());
    const QHash<QString, QByteArray> damaged = userTables(live);
    // Tables of the office's own making come along too, as far as their definition can be read.
    for (auto it = damaged.cbegin(); it != damaged.cend(); ++it)
        if (!known.contains(it.key()) && !it.value().isEmpty())
            sqlite3_exec(rebuilt.handle(), it.value().constData(), nullptr, nullptr, nullptr);
    rebuilt.exec("BEGIN");
    for (const QString& table : userTables(rebuilt.handle()).keys()) {
        const TableCopy copy = copyReadableRows(live, rebuilt.handle(), table);
        report.RowsKept += copy.rows;
        if (copy.lostSome) ++report.TablesWithLosses;
    }
    rebuilt.exec("COMMIT");
    if (!copyPagesInto(live, rebuilt.handle())) throw exclusiveUseError(databasePath);
    report.Rebuilt = true;
}

QString stampedSibling(const QString& path, const QString& word, const QDateTime& now) {
    const QFileInfo info(path);
    return info.path() + '/' + info.completeBaseName() + '.' + word + '-' + now.toString(StampFormat) + '.' +
           info.suffix();
}

void writeZipWithOneFile(const QString& zipPath, const QString& entryName, const QString& sourceFile) {
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("Could not read %1.").arg(sourceFile));
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdCreate)) throw FileError(QStringLiteral("Could not create %1.").arg(zipPath));
    QuaZipFile entry(&zip);
    bool ok = entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, sourceFile));
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        ok = entry.write(chunk) == chunk.size();
    }
    entry.close();
    ok = ok && entry.getZipError() == ZIP_OK;
    zip.close();
    ok = ok && zip.getZipError() == ZIP_OK;
    if (!ok) {
        QFile::remove(zipPath);
        throw FileError(QStringLiteral("Could not write %1.").arg(zipPath));
    }
}

// An entry name that stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\') || name.contains('\\')) return false;
    if (name.size() > 1 && name[1] == ':') return false;
    for (const QString& part : name.split('/'))
        if (part == QLatin1String("..")) return false;
    return true;
}

bool isLink(const QuaZipFileInfo64& info) {
    constexpr quint32 TypeMask = 0170000, LinkType = 0120000;
    return ((info.externalAttr >> 16) & TypeMask) == LinkType;
}

struct UnpackedArchive {
    QStringList files;  // relative names, folders left out
};

UnpackedArchive unpackChecked(const QString& zipPath, const QString& into) {
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip))
        throw FileError(QStringLiteral("%1 is not a zip archive that can be read.").arg(zipPath));
    UnpackedArchive result;
    QList<QuaZipFileInfo64> entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        if (!isSafeEntryName(info.name) || isLink(info))
            throw AppError(QStringLiteral("The archive holds \"%1\", which would be written outside the data folder; "
                                          "nothing was restored.")
                               .arg(info.name));
        entries << info;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (name.endsWith('/')) continue;
        const QString target = into + '/' + name;
        QDir().mkpath(QFileInfo(target).path());
        QuaZipFile entry(&zip);
        QFile out(target);
        if (!entry.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            throw FileError(QStringLiteral("Could not unpack %1 from the archive.").arg(name));
        while (!entry.atEnd()) {
            const QByteArray chunk = entry.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                throw FileError(QStringLiteral("Could not unpack %1 from the archive.").arg(name));
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK) throw FileError(QStringLiteral("%1 in the archive is damaged.").arg(name));
        result.files << name;
    }
    return result;
}

void replaceAtomically(const QString& source, const QString& target) {
    QDir().mkpath(QFileInfo(target).path());
    const QString staged = target + QStringLiteral(".restoring");
    QFile::remove(staged);
    if (!QFile::copy(source, staged)) throw FileError(QStringLiteral("Could not write %1.").arg(staged));
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData(), error);
    if (error) {
        QFile::remove(staged);
        throw FileError(
            QStringLiteral("Could not replace %1: %2").arg(target, QString::fromStdString(error.message())));
    }
}
}  // namespace

RepairReport RepairDatabase(TStore& Live, const QString& DatabasePath, const QDateTime& Now) {
    if (!Live.IsAttached()) throw DatabaseError(QStringLiteral("The database is not open."));
    RepairReport report;
    report.ProblemsFound = integrityProblems(Live.Handle());
    if (!report.ProblemsFound.isEmpty()) {
        report.DamagedCopy = stampedSibling(DatabasePath, QStringLiteral("damaged"), Now);
        QFile::copy(DatabasePath, report.DamagedCopy);
        rebuildInPlace(Live.Handle(), DatabasePath, report);
    }
    try {
        Live.ExecRaw("VACUUM");
    } catch (const StoreBusyError&) {
        throw exclusiveUseError(DatabasePath);
    }
    return report;
}

QString BackupFileName(const QString& Folder, const QDateTime& Now, bool Compress, const QString& DatabasePath) {
    const QString suffix = Compress ? QStringLiteral("zip") : QFileInfo(DatabasePath).suffix();
    return withSeparator(Folder) + Now.toString(StampFormat) + '.' + suffix;
}

QString BackupDatabase(const QString& DatabasePath, const QString& Folder, const QDateTime& Now, bool Compress) {
    if (!QDir().mkpath(Folder)) throw FileError(QStringLiteral("Could not make the folder %1.").arg(Folder));
    const QString target = BackupFileName(Folder, Now, Compress, DatabasePath);
    if (QFileInfo::exists(target)) throw FileError(QStringLiteral("%1 already exists.").arg(target));
    if (!Compress) {
        BackupDatabaseFile(DatabasePath, target);
        return target;
    }
    QTemporaryDir work;
    if (!work.isValid()) throw FileError(QStringLiteral("Could not make a temporary folder for the backup."));
    const QString copy = work.filePath(QFileInfo(DatabasePath).fileName());
    BackupDatabaseFile(DatabasePath, copy);
    writeZipWithOneFile(target, QFileInfo(DatabasePath).fileName(), copy);
    return target;
}

RestoreReport RestoreFromArchive(const QString& ZipFile, const QString& DataFolder, const QString& DatabasePath,
                                 const QString& BackupFolder, const QDateTime& Now) {
    QTemporaryDir work;
    if (!work.isValid()) throw FileError(QStringLiteral("Could not make a temporary folder for the restore."));
    const UnpackedArchive archive = unpackChecked(ZipFile, work.path());
    const QString databaseName = QFileInfo(DatabasePath).fileName();
    if (!archive.files.contains(databaseName))
        throw AppError(QStringLiteral("The archive holds no database (%1); nothing was restored.").arg(databaseName));
    const QString unpackedDatabase = work.filePath(databaseName);
    DatabaseCheck check;
    try {
        check = CheckDatabaseFile(unpackedDatabase);
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("The database in the archive cannot be used (%1); nothing was restored.")
                           .arg(error.message()));
    }
    if (!check.IntegrityOk)
        throw AppError(QStringLiteral("The database in the archive is damaged; nothing was restored."));

    RestoreReport report;
    report.KeptIn = withSeparator(BackupFolder) + QStringLiteral("before-restore-") + Now.toString(StampFormat) + '/';
    const QString data = withSeparator(DataFolder);
    for (const QString& name : archive.files) {
        const QString current = data + name;
        if (!QFileInfo::exists(current)) continue;
        QDir().mkpath(QFileInfo(report.KeptIn + name).path());
        if (name == databaseName)
            BackupDatabaseFile(current, report.KeptIn + name);
        else if (!QFile::copy(current, report.KeptIn + name))
            throw FileError(QStringLiteral("Could not keep a copy of %1; nothing was restored.").arg(current));
    }

    if (QFileInfo::exists(DatabasePath)) {
        Connection live(DatabasePath, SQLITE_OPEN_READWRITE);
        Connection restored(unpackedDatabase, SQLITE_OPEN_READONLY);
        if (!copyPagesInto(live.handle(), restored.handle()))
            throw AppError(
                QStringLiteral("The database is in use by another workstation; nothing was restored. "
                               "Try again when it is free."));
    } else {
        replaceAtomically(unpackedDatabase, DatabasePath);
    }
    report.Restored << databaseName;
    for (const QString& name : archive.files) {
        if (name == databaseName) continue;
        replaceAtomically(work.filePath(name), data + name);
        report.Restored << name;
    }
    return report;
}
