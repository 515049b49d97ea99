#include "data/Schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <vector>

#include "data/Store.h"
#include "util/Errors.h"

namespace {

// Any failure becomes an exception through TStore::Throw, so callers roll back or clean up in one
// catch.
void Exec(sqlite3* db, const QByteArray& sql) {
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) TStore::Throw(db, rc);
}

// Version 2: an interval whose times were not ticked on the board says who set them, when, and
// how ('typed' by a person, 'automatic' by the night's sign-out).
void RecordCorrections(sqlite3* db) {
    Exec(db, "ALTER TABLE time_audit ADD COLUMN corrected_by INTEGER");
    Exec(db, "ALTER TABLE time_audit ADD COLUMN corrected_at DATETIME");
    Exec(db, "ALTER TABLE time_audit ADD COLUMN corrected_how VARCHAR(10) COLLATE NOCASE");
    // A partial index over rows whose time_out is still NULL, that is, intervals not yet closed.
    Exec(db, "CREATE INDEX time_audit_open ON time_audit (time_out) WHERE time_out IS NULL");
}

// Step n turns a version-n file into version n + 1. Append new steps; never change old ones.
const std::vector<std::function<void(sqlite3*)>>& UpgradeSteps() {
    // Index n - 1 holds step n; with one step, CurrentSchemaVersion is 2.
    static const std::vector<std::function<void(sqlite3*)>> steps{&RecordCorrections};
    return steps;
}

}  // namespace

int CurrentSchemaVersion() { return 1 + int(UpgradeSteps().size()); }

QString CreationScript() {
    QFile file(QStringLiteral(":/data/schema.sql"));
    // Read from the Qt resource built into the program.
    if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("The database creation script is missing."));
    return QString::fromUtf8(file.readAll());
}

void CreateDatabaseFile(const QString& Path) {
    if (QFileInfo::exists(Path)) throw FileError(Path + QStringLiteral(" already exists."));
    const QString script = CreationScript();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(Path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw FileError(QStringLiteral("Could not create %1: %2").arg(Path, text));
    }
    try {
        Exec(db, "BEGIN IMMEDIATE");
        Exec(db, script.toUtf8());
        // A new file takes the same steps an upgraded one does, so both end with the same tables.
        // At version 2, this runs step 1 alone.
        for (int version = 1; version < CurrentSchemaVersion(); ++version) UpgradeSteps()[version - 1](db);
        Exec(db, "PRAGMA user_version = " + QByteArray::number(CurrentSchemaVersion()));
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(Path);
        throw;
    }
    sqlite3_close(db);
}

int SchemaVersion(sqlite3* Db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(Db, "PRAGMA user_version", -1, &statement, nullptr);
    if (rc != SQLITE_OK) TStore::Throw(Db, rc);
    rc = sqlite3_step(statement);
    // The value is read before finalizing, since the row is gone afterwards.
    const int version = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) TStore::Throw(Db, rc);
    return version;
}

int UpgradeSchema(sqlite3* Db) {
    int version = SchemaVersion(Db);
    // Version 0 and any newer version skip the loop and are returned as read.
    while (version >= 1 && version < CurrentSchemaVersion()) {
        Exec(Db, "BEGIN IMMEDIATE");
        try {
            // Another workstation may have upgraded the file while this one waited.
            if (SchemaVersion(Db) == version) {
                UpgradeSteps()[version - 1](Db);
                Exec(Db, "PRAGMA user_version = " + QByteArray::number(version + 1));
            }
            Exec(Db, "COMMIT");
        } catch (...) {
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Read again after the commit, so if another workstation moved the file on, the loop
        // continues from its version.
        version = SchemaVersion(Db);
    }
    return version;
}
