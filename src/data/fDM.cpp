#include "data/fDM.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include "data/DataFns.h"
#include "data/Restore.h"
#include "data/Schema.h"
#include "platform/FileAccess.h"
#include "settings/Config.h"
#include "util/Messages.h"

namespace {
const QString DataSourceKey = QStringLiteral("Data Source=");

sqlite3* HandleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The store's journal mode, in lower case.
QString JournalModeOf(TStore& store) {
    TQuery journal(store);
    journal.SetSQL(QStringLiteral("PRAGMA journal_mode"));
    journal.Open();
    const QString mode = journal.Eof() ? QString() : journal.AsString(0).toLower();
    journal.Close();
    return mode;
}

// The store could not leave write-ahead-log mode.
class JournalModeError : public AppError {
public:
    using AppError::AppError;
};

// An SQLite URI that opens an existing file only: a missing database is an error, not a new file.
QString ExistingFileUri(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=rw");
}

// The part of the connection string after "Data Source=" up to the next ";", empty when no ";"
// follows (as the settings keep DatabasePath).
QString DatabasePathOf(const QString& connectionString) {
    const qsizetype start = connectionString.indexOf(DataSourceKey, 0, Qt::CaseInsensitive);
    if (start < 0) return {};
    const qsizetype from = start + DataSourceKey.size();
    const qsizetype end = connectionString.indexOf(u';', from);
    return end < 0 ? QString() : connectionString.mid(from, end - from);
}
}  // namespace

QString DataSourceOf(const QString& ConnectionString) {
    const qsizetype start = ConnectionString.indexOf(DataSourceKey, 0, Qt::CaseInsensitive);
    if (start < 0) return {};
    const qsizetype from = start + DataSourceKey.size();
    const qsizetype end = ConnectionString.indexOf(u';', from);
    return ConnectionString.mid(from, end < 0 ? -1 : end - from).trimmed();
}

TDM::TDM(TConfig& Config, QObject* Parent)
    : QObject(Parent),
      qry1(m_store, QStringLiteral("qry1")),
      qryDataManager(m_store, QStringLiteral("qryDataManager")),
      qryReport(m_store, QStringLiteral("qryReport")),
      qrySubReport(m_store, QStringLiteral("qrySubReport")),
      m_config(Config),
      m_connectionName(QStringLiteral("presenzo-%1").arg(quintptr(this), 0, 16)) {
    setObjectName(QStringLiteral("DM"));
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

TDM::~TDM() {
    // A database that can only be read gets no exit record; it was said once at the start.
    if (IsOpen() && !ReadOnly) {
        try {
            RecordUserOut(*this);
        } catch (const AppError& error) {
            emit Warning(error.message());
        } catch (const std::exception& error) {
            emit Warning(QString::fromLocal8Bit(error.what()));
        }
    }
    CloseConnection();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase TDM::DB() const { return QSqlDatabase::database(m_connectionName, false); }

bool TDM::IsOpen() const { return m_store.IsAttached() && DB().isOpen(); }

bool TDM::ConnectToDB() {
    const QString connectionString = m_config.ConnectionString;
    if (IsOpen() && connectionString != m_openConnectionString) CloseConnection();
    m_config.DatabasePath = DatabasePathOf(connectionString);
    if (!m_config.DataPath.isEmpty()) RemoveRestoreLeftovers(m_config.DataPath + QStringLiteral("Backup/"));
    if (Connect() && CheckTables()) {
        OSUserID.reset();
        try {
            m_config.LoadOptions();
        } catch (const AppError& error) {
            // A shared settings file that cannot be read, or holds a start or end time that is no
            // time, must not keep anyone off the board: every value that could be read stands.
            emit Warning(error.message());
        }
        RecordStart();
        emit Connected();
    } else {
        if (ErrorDetail.isEmpty()) ErrorDetail = ErrorMsg;
        ErrorMsg = QStringLiteral("Could not connect to") + " " + QString() + " " + "with" + " " + connectionString +
                   " " + "Please check your database settings.";
    }
    return IsOpen();
}

// The start record, unless the database can only be read; a refusal to write that shows only now
// makes the database read-only too, said in the same words.
void TDM::RecordStart() {
    const QString path = DataSourceOf(m_openConnectionString);
    if (!ReadOnly) {
        try {
            RecordUserIn(*this);
        } catch (const DatabaseError& error) {
            if (!IsReadOnlyError(error)) {
                emit Warning(error.message());
                return;
            }
            ReadOnly = true;
        } catch (const AppError& error) {
            emit Warning(error.message());
            return;
        }
    }
    if (ReadOnly && m_readOnlyToldFor != path) {
        m_readOnlyToldFor = path;
        emit Warning(ReadOnlyText());
    }
    if (!ReadOnly) m_readOnlyToldFor.clear();
}

QString TDM::ReadOnlyText() const {
    const QString path = QDir::toNativeSeparators(DataSourceOf(m_openConnectionString));
    if (MadeByNewerVersion)
        return tr("The database %1 was made by a newer version of Presenzo. It is opened read-only: the board is "
                  "shown, but changes cannot be saved.")
            .arg(path);
    return tr("The database %1 can be read but not changed: the file or its data folder is read-only for you. "
              "The board is shown, but changes cannot be saved.")
        .arg(path);
}

bool TDM::FailConnect(DatabaseProblem Kind, const QString& Detail) {
    CloseConnection();
    Problem = Kind;
    ErrorDetail = Detail;
    ErrorMsg = QStringLiteral("Could not connect to database server, check your connection settings.\r\n") + Detail;
    return false;
}

bool TDM::Connect() {
    const QString path = DataSourceOf(m_config.ConnectionString);
    if (IsOpen() && path == DataSourceOf(m_openConnectionString)) return true;
    CloseConnection();
    Problem = DatabaseProblem::None;
    ErrorDetail.clear();
    ReadOnly = false;
    MadeByNewerVersion = false;
    if (path.isEmpty())
        return FailConnect(DatabaseProblem::NoFileNamed, tr("The connection string names no database file."));
    const QFileInfo file(path);
    if (!file.exists()) {
        const bool folder = QFileInfo(file.absolutePath()).isDir();
        return FailConnect(folder ? DatabaseProblem::Missing : DatabaseProblem::FolderMissing,
                           folder ? tr("unable to open database file: no such file")
                                  : tr("unable to open database file: no such folder"));
    }
    if (file.isDir())
        return FailConnect(DatabaseProblem::Unreadable, tr("unable to open database file: it is a folder"));
    // Taken before the store opens the file, so that nobody renames it in between.
    if (m_useMark.take(path) == platform::FileUseMark::Result::Refused)
        return FailConnect(DatabaseProblem::Locked, tr("another workstation is replacing the file"));
    // A file that is no database is not handed to the store, which would act on a journal beside it.
    bool readable = true;
    const bool database = m_useMark.held() ? IsDatabaseStart(m_useMark.head(16)) : HasDatabaseHeader(path, &readable);
    if (!database)
        return readable ? FailConnect(DatabaseProblem::NotADatabase, tr("file is not a database"))
                        : FailConnect(DatabaseProblem::Unreadable, tr("unable to open database file"));

    QSqlDatabase db = DB();
    db.setDatabaseName(ExistingFileUri(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(TStore::BusyTimeoutMs));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db.close();
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        return FailConnect(ProblemOfStoreCode(error.nativeErrorCode().toInt()), text);
    }
    try {
        sqlite3* handle = HandleOf(db);
        if (!handle) throw DatabaseError(QStringLiteral("The SQLite driver gave no connection handle."));
        m_store.Attach(handle);
        ReadOnly = sqlite3_db_readonly(handle, "main") == 1 || !platform::MayWrite(file.absolutePath());
        const qint64 started = TStore::ClockMs();
        for (int attempt = 0;; ++attempt) {
            try {
                PrepareConnection();
                break;
            } catch (const StoreBusyError&) {
                if (!m_store.BackOff(attempt, started)) throw;
            }
        }
    } catch (const JournalModeError& error) {
        return FailConnect(DatabaseProblem::JournalMode, error.message());
    } catch (const DatabaseError& error) {
        return FailConnect(ProblemOfStoreCode(error.errors().value(0).nativeCode), error.message());
    } catch (const AppError& error) {
        return FailConnect(DatabaseProblem::Unreadable, error.message());
    }
    m_openConnectionString = m_config.ConnectionString;
    return true;
}

// Reading the schema version proves the file is a database. A file left in WAL mode by another
// tool goes back to the rollback journal: the data folder may be a network share, where WAL's
// shared memory does not work. When it cannot go back (another program has it open in WAL mode),
// the connection fails rather than work on in WAL.
void TDM::PrepareConnection() {
    sqlite3* handle = m_store.Handle();
    // A database a newer version of the program made is read, never written: this version does not
    // know what its newer tables and columns must hold.
    MadeByNewerVersion = SchemaVersion(handle) > CurrentSchemaVersion();
    if (MadeByNewerVersion) {
        ReadOnly = true;
        sqlite3_exec(handle, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    }
    if (JournalModeOf(m_store).compare(u"wal", Qt::CaseInsensitive) == 0) {
        // Leaving WAL needs the file to itself; other workstations may let go of it in a moment.
        int rc = SQLITE_OK;
        const qint64 started = TStore::ClockMs();
        for (int attempt = 0;; ++attempt) {
            rc = sqlite3_exec(handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            if ((rc & 0xff) != SQLITE_BUSY || !m_store.BackOff(attempt, started)) break;
        }
        const QString mode = rc == SQLITE_OK ? JournalModeOf(m_store) : QString();
        if (mode.compare(u"delete", Qt::CaseInsensitive) != 0) {
            const QString reason =
                rc == SQLITE_OK ? tr("it stayed in %1 mode").arg(mode) : QString::fromUtf8(sqlite3_errmsg(handle));
            throw JournalModeError(tr("The database is in write-ahead-log mode, which does not work on a shared data "
                                      "folder, and it could not be switched back to the rollback journal: %1")
                                       .arg(reason));
        }
    }
    if (!ReadOnly) UpgradeSchema(handle);
}

void TDM::CloseConnection() {
    m_store.Detach();
    QSqlDatabase db = DB();
    if (db.isOpen()) db.close();
    // Only after the store has closed the file: closing a descriptor of the file drops every lock
    // this process holds on it.
    m_useMark.release();
    m_openConnectionString.clear();
}

QStringList TDM::TableNames() {
    TQuery tables(m_store);
    tables.SetSQL(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"));
    QStringList names;
    for (tables.Open(); !tables.Eof(); tables.Next()) names.append(tables.AsString(0));
    return names;
}

bool TDM::CheckTables() {
    QStringList tables;
    try {
        tables = TableNames();
    } catch (const DatabaseError& error) {
        // The table list could not be read ("database is locked", an input/output error): that is
        // the reason, not a database without tables.
        ErrorMsg = GetADOErrorText(error.errors());
        TablesExist = false;
        const DatabaseProblem kind = ProblemOfStoreCode(error.errors().value(0).nativeCode);
        FailConnect(kind == DatabaseProblem::None ? DatabaseProblem::Unreadable : kind, error.message());
        ErrorMsg = GetADOErrorText(error.errors());
        return false;
    }
    TablesExist = tables.contains(QStringLiteral("users"), Qt::CaseInsensitive);
    if (!TablesExist) {
        CloseConnection();
        Problem = DatabaseProblem::NoTables;
        ErrorMsg = QStringLiteral("No tables exist in the database:") + " " + QString() + ". " +
                   "You must run the database creation script before using this software.";
        ErrorDetail = ErrorMsg;
    }
    return TablesExist;
}

QString TDM::GetSQL(TQueryType QueryType) const {
    switch (QueryType) {
        case q1: return qry1.SQL();
        case qDatamanager: return qryDataManager.SQL();
        default: throw AppError(QStringLiteral("Invalid query type"));
    }
}

bool TDM::ExecuteQuery(const QString& SQL) {
    qry1.SetSQL(SQL);
    try {
        const int changed = qry1.ExecSQL();
        qry1.Close();
        RowsAffected = changed;
        return true;
    } catch (const DatabaseError& error) {
        LastErrors = error.errors();
    } catch (const AppError& error) {
        LastErrors = DbErrorList{DbError{error.message(), 0}};
    }
    qry1.Close();
    return false;
}

void TDM::RefreshDataset(TQuery& DataSet) { DataSet.Open(); }

void TDM::RefreshDataset(QueryTableModel& DataSet) { DataSet.Refresh(); }

QString TDM::GetTableName(const TQuery& DataSet) const { return DataSet.SQL(); }

QString TDM::GetTableName(const QueryTableModel& DataSet) const {
    return DataSet.IsTable() ? DataSet.TableName() : DataSet.SQL();
}
