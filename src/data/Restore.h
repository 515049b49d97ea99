#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// Restoring the data folder from a backup archive. Everything is checked before anything is
// replaced; the database's pages are then written in one transaction of the live file, so every
// workstation that has it open sees the old or the new data, and a restore stopped half-way (a
// failure, the end of the process) leaves the old data.

// Bounds on what an archive may unpack to.
struct RestoreLimits {
    qint64 MaxUnpackedBytes = qint64(4) << 30;  // the whole archive, unpacked
    int MaxRatio = 200;                         // unpacked size to packed size, for entries above 1 MiB
    qint64 SpareBytes = qint64(8) << 20;        // left free on every file system written to
};

struct RestoreReport {
    QStringList Restored;  // names inside the data folder
    QString KeptIn;        // the folder under the backup folder that holds what the restore replaced
};

// Told how far the restore is (0 to 100).
using RestoreProgress = std::function<void(int Percent)>;

// Restores the data folder from a zip archive written by a backup. Refuses (AppError with the
// reason, nothing changed) an archive holding any name a backup never writes, an entry that would
// unpack beyond the limits or the free space, and a database that is damaged, lacks the program's
// tables or has a schema newer than this program reads. Then keeps a copy of the current database
// under BackupFolder/before-restore-<time>/ and writes the archive's pages into the live file.
// Throws "The database is in use by another workstation..." when it stays busy.
RestoreReport RestoreFromArchive(const QString& ZipFile, const QString& DatabasePath, const QString& BackupFolder,
                                 const QDateTime& Now, const RestoreLimits& Limits = {},
                                 const RestoreProgress& Progress = {});

// Removes what a restore that ended before its clean-up (the process was killed) left in
// BackupFolder, unless a restore running elsewhere still works on it.
void RemoveRestoreLeftovers(const QString& BackupFolder);
