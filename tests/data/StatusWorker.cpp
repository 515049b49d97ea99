// One workstation of the multi-process test: connects to the database file and changes one
// employee's status many times as a user would: it reads the board, clicks the other status on
// that employee's row and saves it through the board's own save (the row and its time-audit
// interval in one transaction).
// Usage: tests_data_worker DATABASE EMPLOYEE_ID CHANGES. Exit code 0 when nothing failed; any
// error is written to stderr.
#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cstdio>

#include "board/BoardStore.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "util/Errors.h"

namespace {
const SlotLayout Layout(QTime(9, 0), QTime(17, 0), 60);

// What a click on the other status box does to the row as the board shows it, then the save.
void ToggleStatus(TDM& dm, qint64 id) {
    const QList<BoardRow> rows = LoadBoardRows(dm, BoardKind::Employees, Layout);
    const auto shown = std::find_if(rows.begin(), rows.end(), [id](const BoardRow& r) { return r.RecordId == id; });
    if (shown == rows.end()) throw AppError(QStringLiteral("The board shows no employee %1.").arg(id));
    BoardRow row = *shown;
    row.In = !row.In;
    row.SlotCol = row.In ? -1 : SlotLayout::FirstSlotCol + 2;
    row.DateBack = row.In ? QDate() : QDate::currentDate();
    row.Comment = row.In ? QString() : QStringLiteral("out");
    SaveRowStatus(dm, row, BoardKind::Employees, Layout);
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
        for (int i = 0; i < changes; ++i) ToggleStatus(dm, id);
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
