#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "data/DatabaseFile.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "data/Store.h"
#include "data/TempHours.h"
#include "platform/FileUseMark.h"
#include "util/Errors.h"

class TConfig;

// The query kinds known to GetSQL.
enum TQueryType { q1, q2, qPlanner, qDatamanager, qReport, qSubReport };

// The data module: the program's one database connection and the objects every window uses.
// The database is the SQLite file named by "Data Source=" in the settings' ConnectionString.
//
// Nothing here shows anything: a failed connection leaves its text in ErrorMsg, a failed
// ExecuteQuery its store errors in LastErrors (show them with ShowADOErrors), the start and exit
// records report their failures through Warning(), and every other failure is thrown.
class TDM : public QObject {
    Q_OBJECT

    TStore m_store;  // declared first: the query objects below use it

public:
    explicit TDM(TConfig& Config, QObject* Parent = nullptr);
    // Writes the exit record (RecordUserOut) while the connection is open.
    ~TDM() override;

    TConfig& Config() const { return m_config; }
    // The connection as Qt SQL opened it; statements go through Store() only.
    QSqlDatabase DB() const;
    TStore& Store() { return m_store; }
    bool IsOpen() const;

    TQuery qry1;            // shared by every data function: close, set, run, read, close again
    TQuery qryDataManager;  // the data manager's query and the message list
    TQuery qryReport;
    TQuery qrySubReport;

    TTempHours cdsTempHours;

    bool TablesExist = false;
    QString ErrorMsg;
    // Why the last connection failed, in the store's or the table check's words (ErrorMsg holds
    // the general text that replaces it), and what kind of failure it was.
    QString ErrorDetail;
    DatabaseProblem Problem = DatabaseProblem::None;
    // The open database can be read but not changed (a read-only file or data folder): nothing
    // is written, not even the start and exit records.
    bool ReadOnly = false;
    // The file's schema is newer than this program's: it is opened read-only.
    bool MadeByNewerVersion = false;
    int32_t RowsAffected = 0;
    DbErrorList LastErrors;  // of the last ExecuteQuery that failed

    // The id of the operating-system user's users row, looked up once per connection by the time
    // audit when nobody is logged in; empty when there is no such row.
    std::optional<QString> OSUserID;

    // Connects with the settings' connection string, checks the tables and then loads the shared
    // settings, writes the start record and emits Connected(). Result: whether the connection is
    // open now.
    bool ConnectToDB();
    // Opens the file named by the connection string (an open connection is kept). A failure sets
    // ErrorMsg, ErrorDetail and Problem.
    bool Connect();
    // Whether the open database has a users table; closes the connection when not. When the table
    // list cannot be read at all, ErrorMsg keeps the store's reason.
    bool CheckTables();
    void CloseConnection();

    // The statement text of qry1 (q1) or qryDataManager (qDatamanager); throws AppError
    // "Invalid query type" for any other kind.
    QString GetSQL(TQueryType QueryType) const;

    // Runs an action statement text on qry1. False when the store refused it: LastErrors holds the
    // store's errors and RowsAffected keeps its previous value.
    bool ExecuteQuery(const QString& SQL);

    // Reads the dataset again from the database. A table model reads as many rows as it held.
    void RefreshDataset(TQuery& DataSet);
    void RefreshDataset(QueryTableModel& DataSet);
    // A query's statement text; a table model's table.
    QString GetTableName(const TQuery& DataSet) const;
    QString GetTableName(const QueryTableModel& DataSet) const;

    // What the user is told once when the database turns out to be read-only.
    QString ReadOnlyText() const;

signals:
    // After every successful ConnectToDB: the board reloads.
    void Connected();
    // A failure that does not stop the program (start or exit record).
    void Warning(const QString& Text);

private:
    QStringList TableNames();
    void PrepareConnection();
    bool FailConnect(DatabaseProblem Kind, const QString& Detail);
    void RecordStart();

    TConfig& m_config;
    QString m_connectionName;
    QString m_openConnectionString;
    QString m_readOnlyToldFor;  // the file whose read-only state was last told
    platform::FileUseMark m_useMark;
};

// The database file named by a connection string: the text after "Data Source=" up to the next
// ";" or the end.
QString DataSourceOf(const QString& ConnectionString);
