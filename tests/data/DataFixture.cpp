#include "DataFixture.h"

#include <sqlite3.h>

#include <QFile>

#include "data/DayCount.h"
#include "data/Schema.h"

QString ConnectionStringFor(const QString& databasePath) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + databasePath +
           ";Mode = ReadWrite;Persist Security Info=False";
}

RawDb::RawDb(const QString& path, bool create) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot open " << path.toStdString();
    sqlite3_busy_timeout(m_db, 5000);
}

RawDb::~RawDb() { sqlite3_close(m_db); }

void RawDb::exec(const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
    }
}

QVariant RawDb::value(const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        return {};
    }
    QVariant result;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_INTEGER: result = qint64(sqlite3_column_int64(statement, 0)); break;
            case SQLITE_FLOAT: result = sqlite3_column_double(statement, 0); break;
            case SQLITE_TEXT:
                result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                break;
            default: result = QVariant(QMetaType(QMetaType::QString));  // NULL: valid but null
        }
    }
    sqlite3_finalize(statement);
    return result;
}

void DataTest::SetUp() {
    ASSERT_TRUE(m_folder.isValid());
    CreateDatabaseFile(databasePath());
    config = std::make_unique<TConfig>();
    config->DataPath = dataFolder();
    config->ConnectionString = ConnectionStringFor(databasePath());
    dm = std::make_unique<TDM>(*config);
    ASSERT_TRUE(dm->ConnectToDB()) << dm->ErrorMsg.toStdString();
}

void DataTest::TearDown() { dm.reset(); }

void DataTest::exec(const QString& sql) {
    TQuery& q = dm->qry1;
    q.SetSQL(sql);
    q.ExecSQL();
    q.Close();
}

QVariant DataTest::value(const QString& sql) {
    TQuery& q = dm->qry1;
    q.SetSQL(sql);
    q.Open();
    const QVariant result = q.Eof() ? QVariant() : q.Value(0);
    q.Close();
    return result;
}

qint64 DataTest::addEmployee(const QString& name) {
    TQuery& q = dm->qry1;
    q.SetSQL("INSERT INTO employees (employee_name, checked_in) VALUES (:Name, 0)");
    q.SetParam("Name", name);
    q.ExecSQL();
    return value("SELECT max(id) FROM employees").toLongLong();
}

qint64 DataTest::addResource(const QString& name) {
    TQuery& q = dm->qry1;
    q.SetSQL("INSERT INTO resources (resource_name, checked_in) VALUES (:Name, 0)");
    q.SetParam("Name", name);
    q.ExecSQL();
    return value("SELECT max(id) FROM resources").toLongLong();
}

double DataTest::todayAt(int hour, int minute) {
    return DateTimeToDays(QDateTime(services.clock().now.date(), QTime(hour, minute)));
}

void DataTest::addInterval(qint64 employeeId, const QDateTime& in, const QDateTime& out) {
    TQuery& q = dm->qry1;
    q.SetSQL("INSERT INTO time_audit (employee_id,time_in,time_out) VALUES (:Id,:TimeIn,:TimeOut)");
    q.SetParam("Id", employeeId);
    q.SetDateTimeParam("TimeIn", in);
    q.SetDateTimeParam("TimeOut", out);
    q.ExecSQL();
}
