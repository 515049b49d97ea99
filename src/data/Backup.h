#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "util/Errors.h"

// Backups of the database file while other workstations go on using it. The copy is read in one
// read transaction, so writers elsewhere wait for it a moment instead of making it start again;
// it is written under a name of its own and renamed to the backup's name only when complete.

// A backup stopped by the user: nothing was left under the backup's name.
class BackupCancelled : public AppError {
public:
    BackupCancelled() : AppError(QStringLiteral("The backup was cancelled.")) {}
};

// Told how far the backup is (0 to 100); returning false cancels it.
using BackupProgress = std::function<bool(int Percent)>;

// "<folder>/yyyy-MM-dd_hh-mm-ss" + ".zip" (Compress) or the database file's own extension.
QString BackupFileName(const QString& Folder, const QDateTime& Now, bool Compress, const QString& DatabasePath);

// A consistent copy of the database file at Path, taken in one read transaction; other
// connections may go on reading, and writers wait until it is done. Target must not exist
// (FileError). A failed or cancelled copy (BackupCancelled) leaves nothing at Target.
void CopyDatabaseInOneRead(const QString& Path, const QString& Target, const BackupProgress& Progress = {});

// The data manager's backup: the database copied (CopyDatabaseInOneRead) into Folder under
// BackupFileName, as a zip archive holding exactly the database file when Compress. Returns the
// file written. Never replaces an existing file (FileError); leaves nothing under the backup's
// name when it fails or is cancelled.
QString BackupDatabase(const QString& DatabasePath, const QString& Folder, const QDateTime& Now, bool Compress,
                       const BackupProgress& Progress = {});
