#include "data/Schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <vector>

#include "data/Store.h"
#include "util/Errors.h"

namespace {

// Step n turns a version-n file into version n + 1. Append new steps; never change old ones.
const std::vector<std::function<void(sqlite3*)>>& UpgradeSteps() {
    static const std::vector<std::function<void(sqlite3*)>> steps{};
    return steps;
}

void Exec(sqlite3* db, const QByteArray& sql) {
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) TStore::Throw(db, rc);
}

}  // namespace

int CurrentSchemaVersion() { return 1 + int(UpgradeSteps().size()); }

QString CreationScript() {
    QFile file(QStringLiteral(":/data/schema.sql"));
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
    const int version = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) TStore::Throw(Db, rc);
    return version;
}

int UpgradeSchema(sqlite3* Db) {
    int version = SchemaVersion(Db);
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
        version = SchemaVersion(Db);
    }
    return version;
}
