/*
 * Makes backups of the SQLite database file while other connections keep using it. copyPages first
 * takes a shared read lock through takeReadLock, then copies the pages with SQLite's backup API in
 * steps of PagesPerStep pages, reporting progress after each step. The copy is written under a
 * "~name.partial" file and only renamed to the backup's name by moveIntoPlace once complete, while
 * withPartials deletes the partial files on every path. A compressed backup copies the pages into
 * a "~name.copy" file first and then zips it into the partial file, with part splitting the
 * progress into 0–50 and 50–100.
 */
#include "data/Backup.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include "data/SqliteFile.h"
#include "data/Store.h"

namespace {
// Backup names sort by time; two backups started in the same second get the same name, and the
// second one fails with "already exists".
constexpr const char* StampFormat = "yyyy-MM-dd_hh-mm-ss";
// How long takeReadLock keeps retrying a busy database before giving up, 60 seconds.
constexpr int ReadLockWaitMs = 60000;
// Progress is reported after each step: with 5000 pages, the first step reports 1024*100/5000 = 20
// percent.
constexpr int PagesPerStep = 1024;
// Read buffer for zipping, 1 MiB, so a large database is never held in memory at once.
constexpr qint64 ZipChunk = 1 << 20;

// "/bk" becomes "/bk/", and "/bk/" stays as it is, so that names can be joined by plain
// concatenation.
QString withSeparator(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

// Where a backup is written until it is complete, and the database copy that a zipped one packs.
QString partialName(const QString& target) {
    // For target "/bk/x.db" this gives "/bk/~x.db.partial"; the leading '~' and the suffix are
    // what removeStalePartials matches.
    const QFileInfo info(target);
    return withSeparator(info.path()) + '~' + info.fileName() + QStringLiteral(".partial");
}
QString packedCopyName(const QString& target) {
    const QFileInfo info(target);
    return withSeparator(info.path()) + '~' + info.fileName() + QStringLiteral(".copy");
}

// What a backup killed half-way left behind; a day old, so that no backup still running on
// another workstation loses its file.
void removeStalePartials(const QString& folder, const QDateTime& now) {
    // Hidden files are listed too, so that a leftover is found even where the platform treats it
    // as hidden; only files older than 86400 seconds are removed.
    const QFileInfoList leftovers = QDir(folder).entryInfoList(
        {QStringLiteral("~*.partial"), QStringLiteral("~*.copy")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : leftovers)
        if (file.lastModified().secsTo(now) > 24 * 3600) QFile::remove(file.filePath());
}

// An empty callback means no one can cancel, so the work always goes on.
bool goOn(const BackupProgress& progress, int percent) { return !progress || progress(percent); }

// Starts a read transaction on Source and takes its shared lock, waiting while a writer elsewhere
// commits. Cancelling is possible meanwhile.
void takeReadLock(SqliteFile& source, const QString& path, const BackupProgress& progress) {
    // A plain BEGIN takes no lock until the first read, so the SELECT below is what acquires the
    // shared lock; while it returns BUSY or LOCKED the loop retries.
    source.exec("BEGIN");
    const qint64 started = TStore::ClockMs();
    while (true) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(source.handle(), "SELECT COUNT(*) FROM sqlite_master", -1, &statement, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        // Finalized before rc is examined, so the statement is released on every path, including
        // the throws below.
        sqlite3_finalize(statement);
        if (rc == SQLITE_ROW) return;
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(source.handle())));
        // Reporting 0 percent during the wait lets the user cancel a backup that is still waiting
        // for the lock.
        if (!goOn(progress, 0)) throw BackupCancelled();
        if (TStore::ClockMs() - started > ReadLockWaitMs)
            throw DatabaseError(QStringLiteral("%1 stayed busy; no backup was made.").arg(path));
        // As often as the store's writers look at the lock, so that the copy gets its turn among them.
        QThread::usleep(500 + QRandomGenerator::global()->bounded(4500));
    }
}

// Copies every page of Path into the new file Target while holding one read transaction on Path;
// a failure names Asked, the file the user asked for.
void copyPages(const QString& path, const QString& target, const QString& asked, const BackupProgress& progress) {
    if (!QFileInfo(path).isFile()) throw FileError(QStringLiteral("There is no database file %1.").arg(path));
    SqliteFile source(path, SQLITE_OPEN_READONLY, 0);
    takeReadLock(source, path, progress);
    // The target is only created after the read lock is held, so a failed wait leaves no file
    // behind.
    SqliteFile copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(copy.handle())));
    int rc = SQLITE_OK;
    bool cancelled = false;
    // sqlite3_backup_step returns SQLITE_OK while pages remain and SQLITE_DONE once all are
    // copied; any other code ends the loop and is reported below.
    while ((rc = sqlite3_backup_step(backup, PagesPerStep)) == SQLITE_OK) {
        const int total = sqlite3_backup_pagecount(backup);
        const int done = total - sqlite3_backup_remaining(backup);
        // The product is taken in 64 bits so that done*100 cannot overflow; an empty page count
        // reports 100.
        if (!goOn(progress, total > 0 ? int(qint64(done) * 100 / total) : 100)) {
            cancelled = true;
            break;
        }
    }
    // Called on every path, so the backup handle is released before any exception leaves.
    sqlite3_backup_finish(backup);
    // A finished copy still reports 100, and a false answer at that point also cancels, so no
    // backup is left.
    if (cancelled || (rc == SQLITE_DONE && !goOn(progress, 100))) throw BackupCancelled();
    if (rc != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("Could not copy %1 to %2: %3")
                                .arg(path, asked, QString::fromUtf8(sqlite3_errstr(rc))));
}

// Copies sourceFile into a new zip at zipPath as one entry named entryName, taking the entry's
// file info from sourceFile.
void packIntoZip(const QString& zipPath, const QString& entryName, const QString& sourceFile,
                 const BackupProgress& progress) {
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("Could not read %1.").arg(sourceFile));
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdCreate)) throw FileError(QStringLiteral("Could not create %1.").arg(zipPath));
    QuaZipFile entry(&zip);
    bool ok = entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, sourceFile));
    bool cancelled = false;
    // At least 1 so that the percentage never divides by zero; an empty file skips the loop and
    // produces an empty entry.
    const qint64 size = qMax<qint64>(source.size(), 1);
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(ZipChunk);
        // An empty chunk before the end of the file means the read failed, and it counts as a
        // write failure.
        ok = !chunk.isEmpty() && entry.write(chunk) == chunk.size();
        if (ok && !goOn(progress, int(source.pos() * 100 / size))) {
            cancelled = true;
            break;
        }
    }
    // The entry and the archive are closed even after a failure or a cancel; cancelling is
    // reported before any write error.
    entry.close();
    ok = ok && entry.getZipError() == ZIP_OK;
    zip.close();
    ok = ok && zip.getZipError() == ZIP_OK;
    if (cancelled) throw BackupCancelled();
    if (!ok) throw FileError(QStringLiteral("Could not write %1.").arg(zipPath));
}

// Gives the finished file the backup's name, never replacing a file of that name.
void moveIntoPlace(const QString& partial, const QString& target) {
    // QFile::rename does not overwrite an existing file, so a backup that appeared meanwhile is
    // kept and the message says so.
    if (!QFile::rename(partial, target))
        throw FileError(QFileInfo::exists(target) ? QStringLiteral("%1 already exists.").arg(target)
                                                  : QStringLiteral("Could not write %1.").arg(target));
}

// Runs Work on the partial files, removing them whatever happens.
template <typename Work>
void withPartials(const QStringList& partials, Work work) {
    try {
        work();
    } catch (...) {
        for (const QString& file : partials) QFile::remove(file);
        throw;
    }
    // Also runs after success; by then the partial file has already been renamed, so only
    // leftovers such as a "-journal" file are removed.
    for (const QString& file : partials) QFile::remove(file);
}

// Maps a step's own 0..100 onto its share [from, to] of the whole backup.
BackupProgress part(const BackupProgress& progress, int from, int to) {
    if (!progress) return {};
    // The callback is captured by value so that it outlives the argument; for from 50 and to 100,
    // a step's 40 percent becomes 50 + 50*40/100 = 70.
    return [=](int percent) { return progress(from + (to - from) * percent / 100); };
}
}  // namespace

QString BackupFileName(const QString& Folder, const QDateTime& Now, bool Compress, const QString& DatabasePath) {
    // With Compress false and database "x.mdb" in folder "/bk", the name is "/bk/<stamp>.mdb".
    const QString suffix = Compress ? QStringLiteral("zip") : QFileInfo(DatabasePath).suffix();
    return withSeparator(Folder) + Now.toString(StampFormat) + '.' + suffix;
}

void CopyDatabaseInOneRead(const QString& Path, const QString& Target, const BackupProgress& Progress) {
    if (QFileInfo::exists(Target)) throw FileError(QStringLiteral("%1 already exists.").arg(Target));
    const QString partial = partialName(Target);
    withPartials({partial, partial + QStringLiteral("-journal")}, [&] {
        // A leftover partial of the same name from an interrupted run is removed so that the copy
        // starts from a new file.
        QFile::remove(partial);
        copyPages(Path, partial, Target, Progress);
        moveIntoPlace(partial, Target);
    });
}

QString BackupDatabase(const QString& DatabasePath, const QString& Folder, const QDateTime& Now, bool Compress,
                       const BackupProgress& Progress) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(Folder)) throw FileError(QStringLiteral("Could not make the folder %1.").arg(Folder));
    removeStalePartials(Folder, Now);
    const QString target = BackupFileName(Folder, Now, Compress, DatabasePath);
    if (QFileInfo::exists(target)) throw FileError(QStringLiteral("%1 already exists.").arg(target));
    if (!Compress) {
        CopyDatabaseInOneRead(DatabasePath, target, Progress);
        return target;
    }
    const QString copy = packedCopyName(target);
    const QString partial = partialName(target);
    withPartials({copy, copy + QStringLiteral("-journal"), partial}, [&] {
        QFile::remove(copy);
        QFile::remove(partial);
        copyPages(DatabasePath, copy, target, part(Progress, 0, 50));
        // The entry takes the database's own file name, so unpacking the archive gives back a file
        // of the original name.
        packIntoZip(partial, QFileInfo(DatabasePath).fileName(), copy, part(Progress, 50, 100));
        moveIntoPlace(partial, target);
    });
    return target;
}
