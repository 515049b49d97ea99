// One workstation of BM_BurstOfTicks: connects to the database and reads its board, prints "ready",
// and at the line "go" on its input ticks its employee's other status box as a user at the board
// would (the board read again, the row and its time-audit interval saved, waiting as long as a save
// at the window waits for other workstations). It prints "saved MS" or "refused MS" (the time from
// "go" to the end of the save) and exits.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <iostream>
#include <string>

#include "board/BoardStore.h"
#include "data/Store.h"
#include "data/fDM.h"
#include "settings/Config.h"

namespace {
const SlotLayout Layout(QTime(9, 0), QTime(17, 0), 60);

void Tick(TDM& dm, qint64 id) {
    const QList<BoardRow> rows = LoadBoardRows(dm, BoardKind::Employees, Layout);
    const auto shown = std::find_if(rows.begin(), rows.end(), [id](const BoardRow& r) { return r.RecordId == id; });
    if (shown == rows.end()) throw AppError(QStringLiteral("no employee %1").arg(id));
    BoardRow row = *shown;
    row.In = !row.In;
    row.SlotCol = row.In ? -1 : SlotLayout::FirstSlotCol + 2;
    row.DateBack = row.In ? QDate() : QDate::currentDate();
    row.Comment = row.In ? QString() : QStringLiteral("out");
    SaveRowStatus(dm, row, BoardKind::Employees, Layout, !row.In);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: presenzo_bench_ticker DATABASE EMPLOYEE_ID\n";
        return 2;
    }
    TConfig config;
    config.UseDataPath(QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath());
    TDM dm(config);
    if (!dm.Connect()) {
        std::cerr << "cannot open " << argv[1] << "\n";
        return 1;
    }
    const qint64 id = QByteArray(argv[2]).toLongLong();
    LoadBoardRows(dm, BoardKind::Employees, Layout);
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    QElapsedTimer clock;
    clock.start();
    const char* outcome = "saved";
    try {
        const TStore::WaitLimit wait(dm.Store(), TStore::InteractiveWaitMs);
        Tick(dm, id);
    } catch (const StoreBusyError&) {
        outcome = "refused";
    } catch (const AppError& error) {
        std::cerr << qPrintable(error.message()) << "\n";
        return 1;
    }
    std::cout << outcome << " " << clock.elapsed() << std::endl;
    return 0;
}
