// The multi-process checks at length (scripts/stress runs it): rounds of SIGKILL during board
// saves on one file, then a crowd of workstations changing the same employee at once. After each
// round the file must be sound: integrity "ok", checked_in agreeing with the open intervals, no
// two intervals of one employee overlapping. Exit code 0 when every round was sound.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "MultiProcessChecks.h"

namespace {
// Reads an option as a whole number; toInt gives 0 for text that is not a number, so a bad
// --rounds runs no kill rounds and a bad --crowd skips the crowd phase.
int number(const QCommandLineParser& parser, const QString& name) { return parser.value(name).toInt(); }

// Flushes after each line so that a caller reading the pipe sees each round's fault as soon as it
// is printed, not when the buffer fills.
void print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {"rounds", "Kill rounds.", "n", "100"},
        {"processes", "Workers per kill round.", "n", "4"},
        {"changes", "Status changes each worker of a kill round attempts.", "n", "400"},
        {"kill-within", "Each worker is killed within this many milliseconds.", "ms", "400"},
        {"crowd", "Workers changing one employee at once.", "n", "16"},
        {"crowd-changes", "Status changes of each of those workers.", "n", "500"},
    });
    parser.process(app);
    // The worker program is looked for beside this executable.
    const QString worker = QCoreApplication::applicationDirPath() + "/tests_data_worker";
    // The folder and both database files in it are removed when main returns.
    QTemporaryDir folder;
    bool sound = true;

    const QString killed = folder.filePath("killed.mdb");
    // Created once and reused by every round, so anything a killed save leaves behind is still
    // there for the next round's workers and for its check.
    multiprocess::CreateWorkersDatabase(killed, number(parser, "processes"));
    int killedWorkers = 0, finishedWorkers = 0, faultyRounds = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= number(parser, "rounds"); ++round) {
        const auto run = multiprocess::RunWorkers(worker, killed, number(parser, "processes"),
                                                  number(parser, "changes"), false, number(parser, "kill-within"));
        killedWorkers += run.killed;
        finishedWorkers += run.finished;
        // A round counts as faulty when the workers reported a failure or the file check found
        // anything.
        const QStringList faults = run.failures + multiprocess::FindInconsistencies(killed);
        if (!faults.isEmpty()) {
            ++faultyRounds;
            print(QString("round %1: %2").arg(round).arg(faults.join("; ")));
        }
    }
    // Elapsed milliseconds shown as seconds with one decimal: 12345 ms prints as "12.3".
    print(QString("kill rounds: %1 of %2 workers, %3 killed during their saves, %4 ran to their end; rounds with a "
                  "fault: %5 (%6 s)")
              .arg(number(parser, "rounds"))
              .arg(number(parser, "processes"))
              .arg(killedWorkers)
              .arg(finishedWorkers)
              .arg(faultyRounds)
              .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    sound = sound && faultyRounds == 0;

    // A crowd of 0 or fewer skips this phase, and it then has no effect on the exit code.
    if (number(parser, "crowd") > 0) {
        const QString crowd = folder.filePath("crowd.mdb");
        // A fresh file, so nothing left by the kill rounds can show up as a crowd fault.
        multiprocess::CreateWorkersDatabase(crowd, 1);
        clock.restart();
        const auto run =
            multiprocess::RunWorkers(worker, crowd, number(parser, "crowd"), number(parser, "crowd-changes"), true);
        const QStringList faults = run.failures + multiprocess::FindInconsistencies(crowd);
        print(QString("one employee, %1 workers x %2 changes: %3 intervals, %4 faults (%5 s)")
                  .arg(number(parser, "crowd"))
                  .arg(number(parser, "crowd-changes"))
                  .arg(multiprocess::IntervalCount(crowd, 1))
                  .arg(faults.size())
                  .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
        // Only the first ten faults are printed; the summary line above gives the full count.
        for (const QString& fault : faults.mid(0, 10)) print("  " + fault);
        sound = sound && faults.isEmpty();
    }
    // Exit code 1 when either phase found a fault.
    return sound ? 0 : 1;
}
