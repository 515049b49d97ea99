/*
 * Builds a fresh database for a benchmark: creates the schema, then inserts the requested number
 * of numbered employees, all checked out, in one transaction.
 */
#include "EmployeesDatabase.h"

#include <sqlite3.h>

#include "data/Schema.h"

// Initialising path from folder works only because folder is declared first in the struct and so
// is constructed first.
EmployeesDatabase::EmployeesDatabase(int employees) : path(folder.filePath("presenzo.mdb")) {
    CreateDatabaseFile(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction around all the inserts, so the file is written once at COMMIT rather than
    // once per row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= employees; ++i) {
        const QByteArray insert =
            QStringLiteral("INSERT INTO employees (employee_name,checked_in) VALUES ('Employee %1',0)").arg(i).toUtf8();
        sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
