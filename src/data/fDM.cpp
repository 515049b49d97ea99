#include "data/fDM.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include "data/DataFns.h"
#include "data/Schema.h"
#include "settings/Config.h"
#include "util/Messages.h"

namespace {
const QString DataSourceKey = QStringLiteral("Data Source=");

sqlite3* HandleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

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
    if (IsOpen()) {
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
    if (Connect() && CheckTables()) {
        OSUserID.reset();
        try {
            m_config.LoadOptions();
        } catch (const AppError& error) {
            // A shared settings file that cannot be read, or holds a start or end time that is no
            // time, must not keep anyone off the board: the values read before it stand.
            emit Warning(error.message());
        }
        try {
            RecordUserIn(*this);
        } catch (const AppError& error) {
            emit Warning(error.message());
        }
        emit Connected();
    } else {
        ErrorDetail = ErrorMsg;
        ErrorMsg = QStringLiteral("Could not connect to") + " " + QString() + " " + "with" + " " + connectionString +
                   " " + "Please check your database settings.";
    }
    return IsOpen();
}

bool TDM::Connect() {
    const QString path = DataSourceOf(m_config.ConnectionString);
    if (IsOpen() && path == DataSourceOf(m_openConnectionString)) return true;
    CloseConnection();
    const QString failure = QStringLiteral("Could not connect to database server, check your connection settings.\r\n");
    if (path.isEmpty()) {
        ErrorMsg = failure + QStringLiteral("The connection string names no database file.");
        return false;
    }
    QSqlDatabase db = DB();
    db.setDatabaseName(ExistingFileUri(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(TStore::BusyTimeoutMs));
    if (!db.open()) {
        ErrorMsg = failure + db.lastError().text();
        db.close();
        return false;
    }
    try {
        sqlite3* handle = HandleOf(db);
        if (!handle) throw DatabaseError(QStringLiteral("The SQLite driver gave no connection handle."));
        m_store.Attach(handle);
        const qint64 started = TStore::ClockMs();
        for (int attempt = 0;; ++attempt) {
            try {
                PrepareConnection();
                break;
            } catch (const StoreBusyError&) {
                if (!m_store.BackOff(attempt, started)) throw;
            }
        }
    } catch (const AppError& error) {
        ErrorMsg = failure + error.message();
        CloseConnection();
        return false;
    }
    m_openConnectionString = m_config.ConnectionString;
    return true;
}

// Reading the schema version proves the file is a database. A file left in WAL mode by another
// tool goes back to the rollback journal: the data folder may be a network share, where WAL's
// shared memory does not work.
void TDM::PrepareConnection() {
    sqlite3* handle = m_store.Handle();
    SchemaVersion(handle);
    TQuery journal(m_store);
    journal.SetSQL(QStringLiteral("PRAGMA journal_mode"));
    journal.Open();
    const bool wal = !journal.Eof() && journal.AsString(0).compare(u"wal", Qt::CaseInsensitive) == 0;
    journal.Close();
    if (wal) sqlite3_exec(handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    UpgradeSchema(handle);
}

void TDM::CloseConnection() {
    m_store.Detach();
    QSqlDatabase db = DB();
    if (db.isOpen()) db.close();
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
        ErrorMsg = GetADOErrorText(error.errors());
    }
    TablesExist = tables.contains(QStringLiteral("users"), Qt::CaseInsensitive);
    if (!TablesExist) {
        CloseConnection();
        ErrorMsg = QStringLiteral("No tables exist in the database:") + " " + QString() + ". " +
                   "You must run the database creation script before using this software.";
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
