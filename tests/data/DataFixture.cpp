/*
 * Implements the shared DataTest fixture and its helpers. SetUp creates a fresh database file,
 * points a TConfig at it and connects a TDM, failing the test with the module's ErrorMsg if the
 * connection fails. The helpers all run their SQL through dm->qry1, so they share one query object
 * and each sets its SQL before use. value returns the first column of the first row, or a null
 * QVariant when there are no rows.
 */
#include "DataFixture.h"

#include <QFile>

#include "data/DayCount.h"
#include "data/Schema.h"

QString ConnectionStringFor(const QString& databasePath) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + databasePath +
           ";Mode = ReadWrite;Persist Security Info=False";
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

// dm is released before config, the object it was built from.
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
    // The new row's id is read back as the largest id in the table.
    return value("SELECT max(id) FROM employees").toLongLong();
}

qint64 DataTest::addResource(const QString& name) {
    TQuery& q = dm->qry1;
    q.SetSQL("INSERT INTO resources (resource_name, checked_in) VALUES (:Name, 0)");
    q.SetParam("Name", name);
    q.ExecSQL();
    return value("SELECT max(id) FROM resources").toLongLong();
}

// Converts a time on the clock's current date to the day count that DateTimeToDays produces, so
// that times can be compared with stored values.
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
