/*
 * Restores the program's database from a zip backup in three phases. First the archive's
 * directory, the sizes and the free space are checked, before anything is written. Then the one
 * database entry is unpacked into a locked staging folder under the backup folder and opened to
 * check its integrity, schema version and tables. Only then is the current file copied aside and
 * the archive's pages copied into the live file. Every refusal is an AppError ending in "nothing
 * was restored", and RemoveRestoreLeftovers uses the same lock file to tell a dead restore's
 * staging folder from a live one.
 */
#include "data/Restore.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStorageInfo>
#include <memory>

#include "data/Administration.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "data/SqliteFile.h"
#include "platform/FileUseMark.h"
#include "util/Errors.h"

namespace {
constexpr const char* StampFormat = "yyyy-MM-dd_hh-mm-ss";
// Unpacked sizes up to this (1 MiB) skip the ratio check in checkSize, so only larger entries are
// held to MaxRatio.
constexpr qint64 RatioCheckedFrom = qint64(1) << 20;
constexpr qint64 UnpackChunk = qint64(1) << 20;
// The wait in milliseconds given both to opening the live file and to CopyPagesInto.
constexpr int LiveWaitMs = 2000;
constexpr qint64 MiB = qint64(1) << 20;
// RemoveRestoreLeftovers finds staging folders by this prefix, and the lock file inside marks one
// whose restore may still be running.
const QString StagingPrefix = QStringLiteral("restoring-");
const QString LockFileName = QStringLiteral("restoring.lock");

QString withSeparator(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

AppError refused(const QString& reason) { return AppError(reason + QStringLiteral("; nothing was restored.")); }

// Rounds up to whole MiB, so 1 byte shows as 1 MB and exactly 1 MiB shows as 1.
QString megabytes(qint64 bytes) { return QString::number((bytes + MiB - 1) / MiB); }

// An entry name that stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString& name) {
    // A backslash can act as a separator on Windows and hide an absolute path or a climb, so any
    // name holding one is refused.
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\') || name.contains('\\')) return false;
    // A second character of ':' is a drive letter, as in C:name, which would leave the folder on
    // Windows.
    if (name.size() > 1 && name[1] == ':') return false;
    // Any '..' segment refuses the name: a/../b is refused even though it ends inside, while a/..b
    // is accepted.
    for (const QString& part : name.split('/'))
        if (part == QLatin1String("..")) return false;
    return true;
}

bool isLink(const QuaZipFileInfo64& info) {
    // Zip archives made on Unix keep the file mode in the top 16 bits of the external attributes.
    // The mask picks the file-type bits, and the second constant is the symbolic-link type, so a
    // link entry is refused instead of being unpacked.
    constexpr quint32 TypeMask = 0170000, LinkType = 0120000;
    return ((info.externalAttr >> 16) & TypeMask) == LinkType;
}

// Sizes as the archive's directory states them. unpackDatabase still holds the entry to unpacked
// while reading, since the directory can claim less than the data holds.
struct ArchivedDatabase {
    qint64 packed = 0;
    qint64 unpacked = 0;
};

// Reads the archive's directory: a backup holds the database file and nothing else.
ArchivedDatabase readDirectory(QuaZip& zip, const QString& databaseName) {
    ArchivedDatabase database;
    bool found = false;
    // Every entry is checked, not just the one looked for, so a single stray name refuses the
    // whole archive.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) throw refused(QStringLiteral("The archive's directory cannot be read"));
        if (!isSafeEntryName(info.name) || isLink(info))
            throw refused(QStringLiteral("The archive holds \"%1\", which would be written outside the data folder")
                              .arg(info.name));
        if (info.name != databaseName)
            throw refused(QStringLiteral("The archive holds \"%1\", which is no part of a backup").arg(info.name));
        if (found) throw refused(QStringLiteral("The archive holds %1 twice").arg(databaseName));
        found = true;
        database.packed = qint64(info.compressedSize);
        database.unpacked = qint64(info.uncompressedSize);
    }
    // goToNextFile returns false both at the end of the list and on a read error. The error code
    // tells them apart, so a directory cut short is refused instead of being taken as complete.
    if (zip.getZipError() != UNZ_OK) throw refused(QStringLiteral("The archive's directory cannot be read"));
    if (!found) throw refused(QStringLiteral("The archive holds no database (%1)").arg(databaseName));
    return database;
}

void checkSize(const ArchivedDatabase& database, const QString& name, const RestoreLimits& limits) {
    // A negative unpacked size is refused along with one above MaxUnpackedBytes.
    if (database.unpacked < 0 || database.unpacked > limits.MaxUnpackedBytes)
        throw refused(QStringLiteral("The archive would unpack to %1 MB, more than the %2 MB a restore allows")
                          .arg(megabytes(database.unpacked), megabytes(limits.MaxUnpackedBytes)));
    // Integer ratio with the packed size raised to at least 1. For example, 300 MiB packed into 1
    // MiB gives 300, which is above the default 200 and is refused.
    if (database.unpacked > RatioCheckedFrom && database.unpacked / qMax<qint64>(database.packed, 1) > limits.MaxRatio)
        throw refused(QStringLiteral("%1 in the archive would unpack to more than %2 times its packed size, which no "
                                     "backup does")
                          .arg(name)
                          .arg(limits.MaxRatio));
}

// The storage a path is on, or would be on once made.
QStorageInfo storageOf(QString path) {
    // Walks up to the nearest existing ancestor. For /data/new/sub when only /data exists, the
    // storage of /data is returned.
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        // A path that is its own parent, such as a root, ends the walk.
        if (parent == path) break;
        path = parent;
    }
    return QStorageInfo(path);
}

// Each file system written to must hold what goes there and keep some room spare.
void checkFreeSpace(const QList<QPair<QString, qint64>>& needs, const RestoreLimits& limits) {
    QHash<QString, qint64> needed;
    QHash<QString, QStorageInfo> storages;
    for (const auto& [folder, bytes] : needs) {
        const QStorageInfo storage = storageOf(folder);
        // Keyed by root path and device, so two needs on one file system are added together and
        // checked against its free space once.
        const QString key = storage.rootPath() + '\n' + QString::fromUtf8(storage.device());
        needed[key] += bytes;
        storages.insert(key, storage);
    }
    for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
        QStorageInfo storage = storages.value(it.key());
        // Refreshed so the figure is current when it is compared.
        storage.refresh();
        const qint64 free = storage.bytesAvailable();
        // A negative figure means the free space is unknown, and the check is skipped. Otherwise,
        // with the default 8 MiB spare, needing 100 MiB requires at least 108 MiB free.
        if (free >= 0 && free < it.value() + limits.SpareBytes)
            throw refused(QStringLiteral("There is not enough free space on %1 for this restore (%2 MB needed, %3 MB "
                                         "free)")
                              .arg(QDir::toNativeSeparators(storage.rootPath()),
                                   megabytes(it.value() + limits.SpareBytes), QString::number(free / MiB)));
    }
}

// Unpacks the database entry, stopping as soon as it holds more than its directory said.
void unpackDatabase(QuaZip& zip, const QString& name, qint64 declared, const QString& target,
                    const RestoreProgress& progress) {
    if (!zip.setCurrentFile(name)) throw refused(QStringLiteral("%1 cannot be found in the archive").arg(name));
    QuaZipFile entry(&zip);
    QFile out(target);
    if (!entry.open(QIODevice::ReadOnly)) throw refused(QStringLiteral("%1 in the archive cannot be read").arg(name));
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Could not write %1: %2").arg(target, out.errorString()));
    qint64 written = 0;
    // Reads 1 MiB chunks until read returns nothing. The running count is checked before each
    // write, so an entry larger than declared is stopped within one chunk of its declared size.
    while (true) {
        const QByteArray chunk = entry.read(UnpackChunk);
        if (chunk.isEmpty()) break;
        written += chunk.size();
        if (written > declared) throw refused(QStringLiteral("%1 in the archive holds more than it says").arg(name));
        if (out.write(chunk) != chunk.size())
            throw FileError(QStringLiteral("Could not write %1: %2").arg(target, out.errorString()));
        // Unpacking fills 0 to 40 percent: 50 MB written of 100 MB declared reports 20.
        if (progress) progress(int(40 * written / qMax<qint64>(declared, 1)));
    }
    // A short entry and a read error both count as damage. The error is checked again after close,
    // where the zip library can report a checksum that does not match.
    const bool complete = written == declared && entry.getZipError() == UNZ_OK;
    entry.close();
    if (!complete || entry.getZipError() != UNZ_OK)
        throw refused(QStringLiteral("%1 in the archive is damaged").arg(name));
    if (!out.flush()) throw FileError(QStringLiteral("Could not write %1: %2").arg(target, out.errorString()));
}

// Table names the creation script makes, taken from each CREATE TABLE in it, matched without
// regard to case.
QStringList programTables() {
    QStringList tables;
    static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto match = create.globalMatch(CreationScript()); match.hasNext();) tables << match.next().captured(1);
    return tables;
}

// If the query cannot be prepared, the list is empty, so checkDatabase reports every program table
// as missing.
QStringList tablesOf(const QString& path) {
    SqliteFile file(path, SQLITE_OPEN_READONLY);
    QStringList tables;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.handle(), "SELECT name FROM sqlite_master WHERE type='table'", -1, &statement,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return tables;
}

// The unpacked database must be sound and one this program reads.
void checkDatabase(const QString& path) {
    // An AppError from opening or checking the file becomes a refusal carrying its message.
    DatabaseCheck check;
    try {
        check = CheckDatabaseFile(path);
    } catch (const AppError& error) {
        throw refused(QStringLiteral("The database in the archive cannot be used (%1)").arg(error.message()));
    }
    // Only the first problem found is shown.
    if (!check.IntegrityOk)
        throw refused(QStringLiteral("The database in the archive is damaged (%1)").arg(check.Problems.value(0)));
    // Only newer schemas are refused; an older schema is accepted as it is.
    if (check.SchemaVersion > CurrentSchemaVersion())
        throw refused(QStringLiteral("The database in the archive was made by a newer version of the program "
                                     "(schema %1, this one reads up to %2)")
                          .arg(check.SchemaVersion)
                          .arg(CurrentSchemaVersion()));
    const QStringList present = tablesOf(path);
    QStringList missing;
    for (const QString& table : programTables())
        if (!present.contains(table, Qt::CaseInsensitive)) missing << table;
    if (!missing.isEmpty())
        throw refused(
            QStringLiteral("The database in the archive lacks the program's tables (%1)").arg(missing.join(", ")));
}

// A folder of the restore's own under the backup folder, locked while the restore runs so that
// RemoveRestoreLeftovers elsewhere leaves it alone, and removed when the restore ends.
class Staging {
public:
    // Creates backupFolder/restoring-<time>-<pid>/. The process id keeps two restores started in
    // the same second apart, and a folder that already exists is refused rather than shared.
    Staging(const QString& backupFolder, const QDateTime& now) {
        if (!QDir().mkpath(backupFolder))
            throw FileError(QStringLiteral("Could not make the folder %1.").arg(backupFolder));
        m_path = withSeparator(backupFolder) + StagingPrefix + now.toString(StampFormat) + '-' +
                 QString::number(QCoreApplication::applicationPid()) + '/';
        if (QFileInfo::exists(m_path) || !QDir().mkpath(m_path))
            throw FileError(QStringLiteral("Could not make the folder %1.").arg(m_path));
        // The lock file is written before it is held, and a folder without one is treated by
        // RemoveRestoreLeftovers as still being made. If it cannot be written, the new folder is
        // removed here, because the destructor never runs for a constructor that throws.
        QFile lock(m_path + LockFileName);
        if (!lock.open(QIODevice::WriteOnly)) {
            QDir(m_path).removeRecursively();
            throw FileError(QStringLiteral("Could not write %1.").arg(lock.fileName()));
        }
        lock.close();
        m_lock = std::make_unique<platform::ExclusiveFileUse>(m_path + LockFileName);
    }
    // The destructor body runs before members are destroyed, so the lock is still held while the
    // folder is removed.
    ~Staging() { QDir(m_path).removeRecursively(); }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    QString file(const QString& name) const { return m_path + name; }

private:
    QString m_path;
    std::unique_ptr<platform::ExclusiveFileUse> m_lock;
};

// With no live file, the unpacked file is renamed into place; otherwise its pages are copied into
// the opened live file.
void replaceLiveDatabase(const QString& databasePath, const QString& restored, const RestoreProgress& progress) {
    if (!QFileInfo::exists(databasePath)) {
        if (!QFile::rename(restored, databasePath))
            throw FileError(QStringLiteral("Could not write %1; nothing was restored.").arg(databasePath));
        return;
    }
    SqliteFile live(databasePath, SQLITE_OPEN_READWRITE, LiveWaitMs);
    SqliteFile source(restored, SQLITE_OPEN_READONLY);
    // Maps the copy's 0 to 100 onto 60 to 100, so half way reports 80.
    const auto copied = [&](int percent) {
        if (progress) progress(60 + percent * 40 / 100);
    };
    // A false result is taken to mean the live file stayed busy.
    if (!CopyPagesInto(live.handle(), source.handle(), LiveWaitMs, copied))
        throw AppError(
            QStringLiteral("The database is in use by another workstation; nothing was restored. "
                           "Try again when it is free."));
}
}  // namespace

RestoreReport RestoreFromArchive(const QString& ZipFile, const QString& DatabasePath, const QString& BackupFolder,
                                 const QDateTime& Now, const RestoreLimits& Limits, const RestoreProgress& Progress) {
    // The archive's entry must bear the live file's own name: an archive restoring data.db must
    // hold exactly data.db.
    const QString databaseName = QFileInfo(DatabasePath).fileName();
    QuaZip zip(ZipFile);
    if (!zip.open(QuaZip::mdUnzip))
        throw refused(QStringLiteral("%1 is not a zip archive that can be read").arg(ZipFile));
    const ArchivedDatabase archived = readDirectory(zip, databaseName);
    checkSize(archived, databaseName, Limits);
    // This is 0 when the live file does not exist. With 300 MB unpacked over a 100 MB live file,
    // checkFreeSpace asks for 400 MB under the backup folder and 200 + 100 = 300 MB beside the
    // live file.
    const qint64 current = QFileInfo(DatabasePath).size();
    // Under the backup folder: the unpacked file and the copy of the current one. Beside the live
    // file: its growth and its rollback journal, which holds the pages being overwritten.
    checkFreeSpace({{BackupFolder, archived.unpacked + current},
                    {QFileInfo(DatabasePath).path(), qMax<qint64>(archived.unpacked - current, 0) + current}},
                   Limits);

    // Made only after the archive passed every check, so a refused archive leaves no folder
    // behind. It is destroyed when this function returns or throws, taking the unpacked file with
    // it.
    const Staging staging(BackupFolder, Now);
    const QString unpacked = staging.file(databaseName);
    unpackDatabase(zip, databaseName, archived.unpacked, unpacked, Progress);
    zip.close();
    checkDatabase(unpacked);
    if (Progress) Progress(45);

    // The copy of the current database sits inside the staging folder, so it is deleted with it
    // unless moved out below.
    const QString kept = staging.file(QStringLiteral("kept"));
    if (QFileInfo::exists(DatabasePath)) {
        QDir().mkpath(kept);
        CopyDatabaseInOneRead(DatabasePath, kept + '/' + databaseName);
    }
    if (Progress) Progress(60);
    replaceLiveDatabase(DatabasePath, unpacked, Progress);

    RestoreReport report;
    report.Restored << databaseName;
    const QString keptIn = withSeparator(BackupFolder) + QStringLiteral("before-restore-") + Now.toString(StampFormat);
    // The same stamp as the staging folder is used. If the rename fails, KeptIn stays empty and
    // the copy goes with the staging folder.
    if (QFileInfo::exists(kept) && QDir().rename(kept, keptIn)) report.KeptIn = keptIn + '/';
    if (Progress) Progress(100);
    return report;
}

void RemoveRestoreLeftovers(const QString& BackupFolder) {
    // Hidden is included so that folders the file system marks hidden are listed too.
    const QFileInfoList folders =
        QDir(BackupFolder).entryInfoList({StagingPrefix + '*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        const QString lock = withSeparator(folder.filePath()) + LockFileName;
        // A folder still without its lock file is being made right now, unless it is old.
        if (!QFileInfo::exists(lock)) {
            // A folder without a lock file that is older than a day is taken as abandoned and
            // removed.
            if (folder.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600)
                QDir(folder.filePath()).removeRecursively();
            continue;
        }
        const platform::ExclusiveFileUse use(lock);
        // Getting the lock means no running restore holds it, and the lock stays held while the
        // folder is removed.
        if (use.acquired()) QDir(folder.filePath()).removeRecursively();
    }
}
