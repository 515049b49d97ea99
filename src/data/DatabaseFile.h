#pragma once

#include <QString>
#include <functional>

#include "data/Schema.h"

// Why the database file could not be used. The connection keeps it beside the store's own text,
// and a new database may be made only for a file that is missing or is no database of ours.
enum class DatabaseProblem {
    None,
    NoFileNamed,    // the settings name no database file
    FolderMissing,  // the data folder itself does not exist
    Missing,        // the folder exists, the file does not
    NotADatabase,   // a file that the store cannot read as a database (another kind of file, or damaged)
    NoTables,       // a database without the program's tables
    Locked,         // another process holds the file's lock, or is replacing the file
    Unreadable,     // the file cannot be opened or read: access rights, an input/output error
    JournalMode,    // left in write-ahead-log mode, and it could not be switched back
};

// Whether the file at Path starts as every database of the store does (an empty file counts as
// an empty database). Read without the store, so that nothing it would do on opening (rolling a
// journal back, deleting one it finds useless) happens to a file that is no database. False, with
// Readable false, when the file cannot be read at all.
bool HasDatabaseHeader(const QString& Path, bool* Readable = nullptr);
// Whether Start, the first bytes of a file, begin as every database of the store does.
bool IsDatabaseStart(const QByteArray& Start);

// The problem a store result code stands for (extended codes are understood).
DatabaseProblem ProblemOfStoreCode(int ResultCode);

// Looks at the database file at Path without changing anything and says what is wrong with it
// (None for a database holding a users table). Detail receives the store's own text, if any.
DatabaseProblem ProbeDatabaseFile(const QString& Path, QString* Detail = nullptr);

// Whether a new, empty database may be made in place of a file with this problem: only when the
// file is missing or is not a database of ours. A locked or unreadable file may be sound.
bool MayCreateDatabase(DatabaseProblem Problem);

// The name a file at Path is kept under when a new database takes its place: Path + ".bak", else
// the first of Path + ".bak2", ".bak3", ... that is free together with its journal files.
QString FreeBackupName(const QString& Path);

// The journal files the store keeps beside a database file, by suffix.
const QStringList& JournalSuffixes();

// Makes a new database at Path with Make (by default an empty one). A file already there is
// first looked at again: unless it is missing or no database of ours, nothing is done and AppError
// says why. It is then moved aside, with its journal files, under FreeBackupName(); never while
// another process (another workstation) has it open, and never over an earlier backup. When Make
// fails, the old file goes back to its place. Returns the backup's name, or an empty text when
// there was no file. Throws AppError, FileError or DatabaseError.
QString CreateNewDatabase(
    const QString& Path,
    const std::function<void(const QString&)>& Make = [](const QString& path) { CreateDatabaseFile(path); });
