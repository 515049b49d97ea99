// One workstation of the multi-process test: connects to the database file and changes one
// employee's status many times, the way the board saves a row, reading the board in between.
// Usage: tests_data_worker DATABASE EMPLOYEE_ID CHANGES. Exit code 0 when nothing failed; any
// error is written to stderr.
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

#include "data/DataFns.h"
#include "data/DayCount.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "settings/Config.h"

namespace {
void ReadBoard(TDM& dm) {
    TQuery& q = dm.qry1;
    q.SetSQL(
        "SELECT id,employee_name,checked_in,time_back,date_back,time_left,comment FROM employees WHERE "
        "employee_name<>'Administrator' AND employee_name<>'Manager'");
    for (q.Open(); !q.Eof(); q.Next()) {
        q.AsString(1);
        q.AsInteger(2);
    }
    q.Close();
}

void SaveStatus(TDM& dm, qint64 id, bool goingOut) {
    TQuery& q = dm.qry1;
    q.SetSQL("SELECT checked_in FROM employees WHERE id=:Id");
    q.SetParam("Id", id);
    q.Open();
    const bool storedIn = !q.Eof() && q.AsInteger(0) == 1;
    q.Close();
    const QDateTime now = platform::Now();
    q.SetSQL(
        "UPDATE employees SET time_left=:TimeLeft, checked_in=:CheckedIn, time_back=:TimeBack, date_back=:DateBack, "
        "comment=:Comment WHERE id=:Id");
    q.SetDateTimeParam("TimeLeft", storedIn && goingOut ? now : QDateTime(DayCountEpoch(), QTime(0, 0)));
    q.SetParam("CheckedIn", goingOut ? 0 : 1);
    q.SetDateTimeParam("TimeBack", QDateTime(DayCountEpoch(), QTime(0, 0)));
    q.SetDateTimeParam("DateBack", QDateTime(now.date(), QTime(0, 0)));
    q.SetParam("Comment", goingOut ? QStringLiteral("out") : QString());
    q.SetParam("Id", id);
    q.ExecSQL();
    q.Close();
    UpdateTimeAudit(dm, QString::number(id), true, goingOut);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: tests_data_worker DATABASE EMPLOYEE_ID CHANGES\n");
        return 2;
    }
    try {
        TConfig config;
        config.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QString::fromLocal8Bit(argv[1]) +
                                  ";Mode = ReadWrite;Persist Security Info=False";
        TDM dm(config);
        QObject::connect(&dm, &TDM::Warning,
                         [](const QString& text) { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); });
        if (!dm.ConnectToDB()) {
            // ConnectToDB keeps only its general text; the steps tell why.
            if (dm.Connect()) dm.CheckTables();
            std::fprintf(stderr, "%s\n", qPrintable(dm.ErrorMsg));
            return 1;
        }
        const qint64 id = QByteArray(argv[2]).toLongLong();
        const int changes = QByteArray(argv[3]).toInt();
        for (int i = 0; i < changes; ++i) {
            SaveStatus(dm, id, i % 2 == 1);
            ReadBoard(dm);
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
