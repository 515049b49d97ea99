/*
 * Administrative operations on a database file, each over a SQLite connection that lives only for
 * that call: checking a file's schema version and integrity, adding an employee, setting a
 * password, and creating a database with its first administrator. FileConnection opens the file
 * and attaches a TStore to it, and the writes run inside the store's RunWrite. Names are matched
 * through ComparableName over every row of the table, so " ADMIN " and "admin" count as the same
 * name and an employee whose name matches an existing one is refused. Creation deletes the file
 * again when adding the administrator fails.
 */
#include "data/Administration.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "data/Passwords.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Store.h"
#include "util/Errors.h"

namespace {
// One connection of its own to a database file, closed when it goes.
class FileConnection {
public:
    FileConnection(const QString& path, int flags) {
        // A missing path is refused before SQLite is asked, with a message that names the path.
        if (!QFileInfo(path).isFile()) throw FileError(QStringLiteral("There is no database file %1.").arg(path));
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // The handle can be null when the open fails early; the text then comes from the
            // result code alone.
            const QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            // A failed open can still leave a handle that needs closing; closing a null handle
            // does nothing in SQLite.
            sqlite3_close(m_db);
            throw FileError(QStringLiteral("Could not open %1: %2").arg(path, text));
        }
        m_store.Attach(m_db);
    }
    ~FileConnection() {
        // The store lets go of the handle before the handle is closed.
        m_store.Detach();
        sqlite3_close(m_db);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    TStore& store() { return m_store; }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    TStore m_store;
};

// The employee of that name, compared without regard to case; 0 when there is none. Throws
// AppError when more than one employee goes by the name.
qint64 employeeIdByName(TStore& store, const QString& name) {
    const QList<qint64> ids = RowIdsByName(store, QStringLiteral("employees"), QStringLiteral("employee_name"), name);
    // With two or more matches the intended employee is unclear, so nothing is changed.
    if (ids.size() > 1)
        throw AppError(QStringLiteral("%1 employees are named %2 (apart from upper and lower case); nothing was "
                                      "changed.")
                           .arg(ids.size())
                           .arg(name.trimmed()));
    // With no match, value(0, 0) gives 0.
    return ids.value(0, 0);
}

qint64 insertEmployee(TStore& store, const QString& name, SecurityLevels level) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw AppError(QStringLiteral("An employee needs a name."));
    // A name that matches an existing one in ComparableName's sense counts as taken.
    if (employeeIdByName(store, trimmed) != 0)
        throw AppError(QStringLiteral("There is already an employee named %1.").arg(trimmed));
    TQuery query(store);
    query.SetSQL(
        QStringLiteral("INSERT INTO employees (employee_name,checked_in,time_back,date_back,time_left,comment,"
                       "password,security_level) VALUES (:Name,0,0,0,0,'','',:Level)"));
    query.SetParam(QStringLiteral("Name"), trimmed);
    query.SetParam(QStringLiteral("Level"), int(level));
    query.ExecSQL();
    // The new id is found again by name, which the duplicate check above makes unique.
    return employeeIdByName(store, trimmed);
}

void storePassword(TStore& store, const QString& name, const QString& password) {
    if (password.trimmed().isEmpty()) throw AppError(QStringLiteral("The password must not be empty."));
    const qint64 id = employeeIdByName(store, name.trimmed());
    if (id == 0) throw AppError(QStringLiteral("There is no employee named %1.").arg(name.trimmed()));
    TQuery query(store);
    query.SetSQL(QStringLiteral("UPDATE employees SET password=:Password WHERE id=:Id"));
    // The trimmed password is what gets hashed, so spaces around it are not part of the password.
    query.SetParam(QStringLiteral("Password"), HashPassword(password.trimmed()));
    query.SetParam(QStringLiteral("Id"), id);
    query.ExecSQL();
}
}  // namespace

QString ComparableName(const QString& Name) {
    // Trims, applies NFKC normalisation, then case-folds: " Straße " and "STRASSE" both become
    // "strasse".
    return Name.trimmed().normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QList<qint64> RowIdsByName(TStore& Store, const QString& Table, const QString& NameColumn, const QString& Name) {
    const QString wanted = ComparableName(Name);
    TQuery query(Store);
    query.SetSQL(QStringLiteral("SELECT id, %1 FROM %2").arg(NameColumn, Table));
    query.Open();
    QList<qint64> ids;
    // Every row is read and compared here, so the cost grows with the size of the table.
    for (; !query.Eof(); query.Next())
        if (ComparableName(query.AsString(1)) == wanted) ids << query.AsInteger(0);
    query.Close();
    return ids;
}

DatabaseCheck CheckDatabaseFile(const QString& Path) {
    // Opened read-only: checking never writes to the file.
    FileConnection connection(Path, SQLITE_OPEN_READONLY);
    DatabaseCheck result;
    result.SchemaVersion = SchemaVersion(connection.handle());
    TQuery query(connection.store());
    query.SetSQL(QStringLiteral("PRAGMA integrity_check"));
    query.Open();
    for (; !query.Eof(); query.Next()) {
        const QString line = query.AsString(0);
        // A sound database gives a single "ok" row; any other row describes a problem and is kept.
        if (line != QLatin1String("ok")) result.Problems << line;
    }
    query.Close();
    result.IntegrityOk = result.Problems.isEmpty();
    return result;
}

qint64 AddEmployee(const QString& Path, const QString& Name, SecurityLevels Level) {
    FileConnection connection(Path, SQLITE_OPEN_READWRITE);
    qint64 id = 0;
    // The insert runs inside the store's RunWrite, and the id is carried out through the captured
    // variable.
    connection.store().RunWrite([&] { id = insertEmployee(connection.store(), Name, Level); });
    return id;
}

void SetEmployeePassword(const QString& Path, const QString& Name, const QString& Password) {
    FileConnection connection(Path, SQLITE_OPEN_READWRITE);
    connection.store().RunWrite([&] { storePassword(connection.store(), Name, Password); });
}

void CreateDatabaseWithAdministrator(const QString& Path, const QString& Name, const QString& Password) {
    // Checked before any file is made, so bad input leaves nothing on disk.
    if (Name.trimmed().isEmpty()) throw AppError(QStringLiteral("The administrator needs a name."));
    if (Password.trimmed().isEmpty()) throw AppError(QStringLiteral("The password must not be empty."));
    CreateDatabaseFile(Path);
    try {
        FileConnection connection(Path, SQLITE_OPEN_READWRITE);
        // Adding the administrator and storing the password run within one RunWrite call.
        connection.store().RunWrite([&] {
            insertEmployee(connection.store(), Name, slAdmin);
            storePassword(connection.store(), Name, Password);
        });
    } catch (...) {
        // Any failure after the file was made deletes it before the error is passed on.
        QFile::remove(Path);
        throw;
    }
}
