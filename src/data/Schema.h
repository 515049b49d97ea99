#pragma once

#include <QString>

struct sqlite3;

// The schema version this program writes and expects (PRAGMA user_version). Version 1 is the
// creation script schema.sql; every later version adds one numbered step in Schema.cpp.
int CurrentSchemaVersion();

// The creation script as shipped with the program.
QString CreationScript();

// Makes a new database file at Path holding the empty tables of the current version. Throws
// FileError when the file exists already or cannot be made, DatabaseError when the store refuses
// the script; a half-made file is removed.
void CreateDatabaseFile(const QString& Path);

// The file's schema version; 0 for a database made by other means.
int SchemaVersion(sqlite3* Db);

// Brings a database of an older version of this program up to CurrentSchemaVersion, one step at
// a time, each in its own transaction. Databases of version 0 (not made by this program) and of
// newer versions are left as they are. Returns the version the file has afterwards.
int UpgradeSchema(sqlite3* Db);
