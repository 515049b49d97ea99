#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TStore;

// Keeping the database file healthy while other workstations use it: check and compact it in
// place, rebuild a damaged one in place, back it up, restore it from an archive. Nothing here
// renames or replaces the database file itself: its pages are rewritten through SQLite, under its
// locks, so that every workstation that has the file open sees the result.

struct RepairReport {
    QStringList ProblemsFound;  // what the integrity check found; empty for a sound file
    bool Rebuilt = false;       // the file was damaged and rebuilt from what could be read
    QString DamagedCopy;        // where the damaged file was kept
    qint64 RowsKept = 0;        // rows carried over by a rebuild
    int TablesWithLosses = 0;   // tables of which some rows could not be read
};

// Checks the open database (Live, the file at DatabasePath), compacts it in place (VACUUM), and
// rebuilds it when the check finds damage, keeping the damaged file beside it first. Throws
// AppError "Error opening <path> for exclusive use." when other workstations keep the file busy.
RepairReport RepairDatabase(TStore& Live, const QString& DatabasePath, const QDateTime& Now);

// "<folder>/yyyy-MM-dd_hh-mm-ss" + ".zip" (Compress) or the database file's own extension.
QString BackupFileName(const QString& Folder, const QDateTime& Now, bool Compress, const QString& DatabasePath);

// A consistent copy of the database taken with SQLite's online backup while others may write; as
// a zip archive holding exactly the database file when Compress. Returns the file written. Never
// replaces an existing file (FileError).
QString BackupDatabase(const QString& DatabasePath, const QString& Folder, const QDateTime& Now, bool Compress);

// What an archive would restore, after every check passed.
struct RestoreReport {
    QStringList Restored;  // names inside the data folder
    QString KeptIn;        // the folder under Backup/ that holds the files the restore replaced
};

// Restores the data folder from a zip archive. First reads the archive: entries that would leave
// the data folder (absolute names, "..", links) are refused, the archive must hold a database
// named like the current one that opens and passes the integrity check. Then keeps every file it
// will replace under BackupFolder, writes the database's pages in place and replaces the other
// files atomically. Throws AppError with the reason and changes nothing when a check fails, and
// "The database is in use by another workstation..." when it stays busy.
RestoreReport RestoreFromArchive(const QString& ZipFile, const QString& DataFolder, const QString& DatabasePath,
                                 const QString& BackupFolder, const QDateTime& Now);
