#pragma once

#include <QString>
#include <QStringList>

#include "settings/Config.h"  // SecurityLevels

class TStore;

// What an office administrator does to a database file without the program's window: check it,
// add employees and set their passwords (copies: Backup.h). Each opens the file on its own
// connection and closes it again; failures throw FileError or DatabaseError with the reason.

struct DatabaseCheck {
    bool IntegrityOk = false;
    int SchemaVersion = 0;
    QStringList Problems;  // what the integrity check found, empty when it found nothing
};

// Opens the file read-only and runs SQLite's integrity check.
DatabaseCheck CheckDatabaseFile(const QString& Path);

// Adds an employee (Out, no password yet) and returns the new id. Throws AppError when an
// employee of that name exists already or the name is empty.
qint64 AddEmployee(const QString& Path, const QString& Name, SecurityLevels Level);

// Stores the password of the employee of that name as a hash. Throws AppError when there is no
// such employee or the password is empty.
void SetEmployeePassword(const QString& Path, const QString& Name, const QString& Password);

// A new, empty database whose first account is an administrator with this name and password, so
// that a new office can start without any built-in password.
void CreateDatabaseWithAdministrator(const QString& Path, const QString& Name, const QString& Password);

// A name as names are compared: case folded for every script, in one normal form.
QString ComparableName(const QString& Name);

// The ids of the rows of Table whose NameColumn is Name apart from letter case (ComparableName).
// Table and NameColumn are the program's own names, never outside input.
QList<qint64> RowIdsByName(TStore& Store, const QString& Table, const QString& NameColumn, const QString& Name);
