#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TStore;

// Keeping the database file healthy while other workstations use it: check and compact it in
// place, rebuild a damaged one in place (backups and restores: Backup.h, Restore.h). Nothing here
// renames or replaces the database file itself: its pages are rewritten through SQLite, under its
// locks, so that every workstation that has the file open sees the result.

struct RepairReport {
    QStringList ProblemsFound;  // what the integrity check found; empty for a sound file
    bool Rebuilt = false;       // the file was damaged and rebuilt from what could be read
    QString DamagedCopy;        // where the damaged file was kept
    qint64 RowsKept = 0;        // rows carried over by a rebuild
    int TablesWithLosses = 0;   // tables of which some rows could not be read
    qint64 BytesBefore = 0;     // the file's size before the repair
    qint64 BytesAfter = 0;      // and after it
};

// Checks the open database (Live, the file at DatabasePath), compacts it in place (VACUUM), and
// rebuilds it when the check finds damage, keeping the damaged file beside it first. Throws
// AppError "Error opening <path> for exclusive use." when other workstations keep the file busy.
RepairReport RepairDatabase(TStore& Live, const QString& DatabasePath, const QDateTime& Now);
