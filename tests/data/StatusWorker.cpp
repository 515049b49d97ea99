// One workstation of the multi-process test: connects to the database file and changes one
// employee's status many times as a user would: it reads the board, clicks the other status on
// that employee's row and saves it through the board's own save (the row and its time-audit
// interval in one transaction), clicking again when the board says the database is busy.
// Usage: tests_data_worker DATABASE EMPLOYEE_ID CHANGES. Exit code 0 when nothing failed; any
// error is written to stderr.
//
// Other workstations for the tests of what one workstation does to another (see Roles below):
//   tests_data_worker hold-exclusive DATABASE   holds the file's exclusive lock
//   tests_data_worker hold-write DATABASE       holds the write lock, as a workstation saving
//   tests_data_worker hold-exclusive-for DATABASE MS   holds the exclusive lock for MS milliseconds
//                                                      after "ready", lets go without being told
//   tests_data_worker hold-open DATABASE        is connected, as an idle workstation
//   tests_data_worker arrive DATABASE EMPLOYEE_ID   reads the board, then marks the employee In
// Each prints "ready" once it stands, waits for a line (or the end) on its input, prints "done"
// after its last step and exits.
//
// A workstation that ends half-way through its work, as when its power fails:
//   tests_data_worker restore-until DATABASE BACKUP_FOLDER ZIP PERCENT   restores the archive and
//                                                                         is killed at PERCENT
//   tests_data_worker backup-until DATABASE FOLDER ZIPPED PERCENT         backs up (ZIPPED 1 or 0)
//                                                                         and is killed at PERCENT
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "board/BoardStore.h"
#include "data/Backup.h"
#include "data/Restore.h"
#include "data/Store.h"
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

// A save that found the database busy too long says "Try again"; the user clicks again.
void ToggleStatusUntilSaved(TDM& dm, qint64 id) {
    constexpr int Attempts = 30;
    for (int attempt = 1;; ++attempt) {
        try {
            ToggleStatus(dm, id);
            return;
        } catch (const StoreBusyError&) {
            if (attempt == Attempts) throw;
        }
    }
}

QString ConnectionStringFor(const char* path) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QString::fromLocal8Bit(path) +
           ";Mode = ReadWrite;Persist Security Info=False";
}

void Stand() {
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}

void Done() {
    std::printf("done\n");
    std::fflush(stdout);
}

// Holds a lock of the file through a connection of its own until told to let go.
int HoldLock(const char* path, const char* begin) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "UPDATE users SET last_out=last_out", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    Stand();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Done();
    return 0;
}

// Holds the exclusive lock, as a workstation in the middle of writing its change to the file, for a
// while after it says "ready", so that the test's board meets it during a reload.
int HoldExclusiveFor(const char* path, int ms) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "UPDATE users SET last_out=last_out", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    sqlite3_sleep(ms);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string line;
    std::getline(std::cin, line);
    Done();
    return 0;
}

void KillSelfAt(int percent, int reached) {
    if (reached >= percent) std::raise(SIGKILL);
}

int EndHalfWay(char** argv) {
    const std::string role = argv[1];
    const QString database = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const int percent = QByteArray(argv[5]).toInt();
    const QDateTime now(QDate(2026, 3, 11), QTime(19, 8, 26));
    if (role == "restore-until")
        RestoreFromArchive(QString::fromLocal8Bit(argv[4]), database, folder, now, {},
                           [percent](int reached) { KillSelfAt(percent, reached); });
    else
        BackupDatabase(database, folder, now, QByteArray(argv[4]) == "1", [percent](int reached) {
            KillSelfAt(percent, reached);
            return true;
        });
    Done();
    return 0;
}

int Roles(int argc, char** argv) {
    const std::string role = argv[1];
    if ((role == "restore-until" || role == "backup-until") && argc == 6) return EndHalfWay(argv);
    if (role == "hold-exclusive") return HoldLock(argv[2], "BEGIN EXCLUSIVE");
    if (role == "hold-write") return HoldLock(argv[2], "BEGIN IMMEDIATE");
    if (role == "hold-exclusive-for" && argc == 4) return HoldExclusiveFor(argv[2], QByteArray(argv[3]).toInt());
    TConfig config;
    config.ConnectionString = ConnectionStringFor(argv[2]);
    TDM dm(config);
    if (!dm.ConnectToDB()) {
        std::fprintf(stderr, "%s\n", qPrintable(dm.ErrorDetail));
        return 1;
    }
    if (role == "hold-open") {
        Stand();
    } else if (role == "arrive" && argc == 4) {
        // The board was loaded while the employee was out; the click on In comes later.
        const qint64 id = QByteArray(argv[3]).toLongLong();
        const QList<BoardRow> rows = LoadBoardRows(dm, BoardKind::Employees, Layout);
        const auto shown = std::find_if(rows.begin(), rows.end(), [id](const BoardRow& r) { return r.RecordId == id; });
        if (shown == rows.end() || shown->In) throw AppError(QStringLiteral("The board does not show %1 out.").arg(id));
        BoardRow row = *shown;
        Stand();
        row.In = true;
        row.SlotCol = -1;
        row.DateBack = QDate();
        row.TimeLeft = QTime();
        row.Comment.clear();
        SaveRowStatus(dm, row, BoardKind::Employees, Layout);
    } else {
        std::fprintf(stderr, "unknown role %s\n", argv[1]);
        return 2;
    }
    Done();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    static const QByteArrayList roles{"hold-exclusive", "hold-exclusive-for", "hold-write",  "hold-open",
                                      "arrive",         "restore-until",      "backup-until"};
    if (argc >= 3 && roles.contains(QByteArray(argv[1]))) {
        try {
            return Roles(argc, argv);
        } catch (const AppError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 1;
        }
    }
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
        for (int i = 0; i < changes; ++i) ToggleStatusUntilSaved(dm, id);
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
