// presenzo-dbtool: the database work an office administrator does without the program's window.
#include <sqlite3.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "data/Administration.h"
#include "data/Backup.h"
#include "data/DemoData.h"
#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "data/SqliteFile.h"
#include "dbtool/CommandLine.h"
#include "dbtool/ReportCommand.h"
#include "platform/Services.h"
#include "platform/TerminalSecret.h"
#include "util/Errors.h"

namespace {
// %1 is filled with ReportUsageText in usage(), so the report commands are listed among the
// others.
const char* const UsageText =
    "usage: presenzo-dbtool COMMAND ARGUMENTS\n"
    "\n"
    "  create FILE                   make an empty database\n"
    "  create-admin FILE NAME        make an empty database whose first account is the\n"
    "                                administrator NAME (the password is asked for)\n"
    "  demo FILE                     make the demo database\n"
    "  check FILE                    check the file's integrity and tell its schema version\n"
    "  backup FILE COPY              copy the database while others may be using it\n"
    "  add-employee FILE NAME [--level N]\n"
    "                                add an employee (security level 0-3, default 1)\n"
    "  set-password FILE NAME        set an employee's password (asked for on the terminal)\n"
    "%1"
    "\n"
    "Passwords are never taken from the command line. Exit codes: 0 done, 1 failed,\n"
    "2 wrong command line, 3 the check found damage.\n"
    "Every command takes --help.\n";

// The code is returned so that a caller can write "return usage(...)": --help prints to stdout
// with exit code 0, and a wrong command line prints to stderr with ExitUsage.
int usage(FILE* out, int code) {
    std::fputs(qUtf8Printable(QString::fromUtf8(UsageText).arg(QString::fromUtf8(ReportUsageText))), out);
    return code;
}

// Asks twice so that a typing slip does not lock anybody out.
QString askNewPassword(const QString& name) {
    // Both lines are read before they are compared. An empty read or failed terminal read, a
    // mismatch, and a password of only spaces each throw. A password that is accepted is returned
    // untrimmed.
    QString first, second;
    if (!platform::ReadSecretLine(QStringLiteral("New password for %1: ").arg(name), first))
        throw AppError(QStringLiteral("No password was given."));
    if (!platform::ReadSecretLine(QStringLiteral("The same password again: "), second))
        throw AppError(QStringLiteral("No password was given."));
    if (first != second) throw AppError(QStringLiteral("The two passwords differ; nothing was changed."));
    if (first.trimmed().isEmpty()) throw AppError(QStringLiteral("The password must not be empty."));
    return first;
}

void refuseExisting(const QString& target) {
    const QFileInfo info(target);
    if (info.isDir()) throw FileError(QStringLiteral("%1 is a folder.").arg(target));
    // A dangling symbolic link reports exists() as false, so isSymLink is checked as well.
    // Otherwise a create could write through the link.
    if (info.exists() || info.isSymLink()) throw FileError(QStringLiteral("%1 already exists.").arg(target));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) throw FileError(QStringLiteral("The folder %1 does not exist.").arg(folder.filePath()));
    if (!folder.isWritable()) throw FileError(QStringLiteral("The folder %1 cannot be written.").arg(folder.filePath()));
}

// Builds a new database under a name of its own beside Target and gives it Target's name only
// when it is complete, never replacing a file another run made meanwhile.
void makeInPlace(const QString& target, const std::function<void(const QString&)>& make) {
    // The check is repeated here for every caller; the rename below still guards against a file
    // that appears after this check.
    refuseExisting(target);
    const QFileInfo info(target);
    const QString partial = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".%1.partial").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    try {
        make(partial);
        // QFile::rename does not replace an existing file, so if another run made Target
        // meanwhile, that file is kept and the message says it exists.
        if (!QFile::rename(partial, target))
            throw FileError(QFileInfo::exists(target) ? QStringLiteral("%1 already exists.").arg(target)
                                                      : QStringLiteral("Could not write %1.").arg(target));
    } catch (...) {
        QFile::remove(partial);
        // SQLite may leave a rollback journal beside the partial database; it is removed along
        // with the partial file.
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
}

// The folder test comes first so that a folder is reported as a folder rather than as a missing
// file.
void requireFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) throw FileError(QStringLiteral("%1 is a folder, not a database file.").arg(path));
    if (!info.exists()) throw FileError(QStringLiteral("There is no database file %1.").arg(path));
}

// A journal left by a writer that stopped half-way is rolled back, as the program does on opening.
void rollBackLeftJournal(const QString& path) {
    const QFileInfo journal(path + QStringLiteral("-journal"));
    // A missing or empty journal holds nothing to roll back.
    if (!journal.isFile() || journal.size() == 0) return;
    try {
        // Opening the file read-write and reading from it makes SQLite roll back the leftover
        // journal. This needs write access to the file and its folder, which is what the error
        // message asks for.
        SqliteFile file(path, SQLITE_OPEN_READWRITE);
        file.integer("SELECT count(*) FROM sqlite_master");
    } catch (const AppError&) {
        throw FileError(QStringLiteral("A writer that stopped half-way left %1; it could not be rolled back. Open the "
                                       "database once with write access to the file and its folder.")
                            .arg(journal.filePath()));
    }
}

// The presence of a table named employees is what marks a database as this program's.
bool holdsOurTables(const QString& path) {
    SqliteFile file(path, SQLITE_OPEN_READONLY);
    return file.integer("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='employees'") > 0;
}

bool inWriteAheadLogMode(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(20);
    // In an SQLite header, bytes 18 and 19 are the write and read format versions, and the value 2
    // means write-ahead-log mode. A file shorter than 20 bytes, or one that cannot be opened,
    // counts as not in that mode.
    return header.size() == 20 && (header[18] == 2 || header[19] == 2);
}

// What is wrong with the database at Path, empty when it is a sound database of this program.
struct Findings {
    // Left at 0 when the check could not read a version.
    int SchemaVersion = 0;
    bool Damaged = false;
    QStringList Problems;
    // Set to the message that tells why the file is not a database of this program; empty
    // otherwise.
    QString NotOurs;
};

// A file without a database header is reported through NotOurs, unless it could not be read at
// all, in which case it throws. The journal is rolled back before the check so that the check sees
// the committed state. Database and file errors raised during the check are recorded as damage
// rather than thrown.
Findings inspect(const QString& path) {
    requireFile(path);
    Findings findings;
    bool readable = false;
    if (!HasDatabaseHeader(path, &readable)) {
        if (!readable) throw FileError(QStringLiteral("%1 cannot be read.").arg(path));
        findings.NotOurs = QStringLiteral("%1 is not a database file.").arg(path);
        return findings;
    }
    rollBackLeftJournal(path);
    try {
        const DatabaseCheck result = CheckDatabaseFile(path);
        findings.SchemaVersion = result.SchemaVersion;
        findings.Damaged = !result.IntegrityOk;
        findings.Problems = result.Problems;
        // A sound SQLite file with schema version 0 or without the employees table belongs to some
        // other program. A damaged file never gets NotOurs, so damage is what gets reported.
        if (!findings.Damaged && (result.SchemaVersion == 0 || !holdsOurTables(path)))
            findings.NotOurs = QStringLiteral("%1 holds no Presenzo database.").arg(path);
    } catch (const DatabaseError& error) {
        findings.Damaged = true;
        findings.Problems << error.message();
    } catch (const FileError& error) {
        findings.Damaged = true;
        findings.Problems << error.message();
    }
    return findings;
}

// Refuses, with the reason, a file the tool must not copy or write into.
void requireSound(const QString& path, bool forWriting) {
    const Findings findings = inspect(path);
    if (findings.Damaged)
        throw FileError(QStringLiteral("%1 is damaged; nothing was done. \"presenzo-dbtool check\" tells more.").arg(path));
    if (!findings.NotOurs.isEmpty()) throw FileError(findings.NotOurs);
    if (!forWriting) return;
    if (findings.SchemaVersion > CurrentSchemaVersion())
        throw FileError(QStringLiteral("%1 was written by a newer version of Presenzo (schema version %2); this "
                                       "version only reads it.")
                            .arg(path)
                            .arg(findings.SchemaVersion));
    if (inWriteAheadLogMode(path))
        throw FileError(QStringLiteral("%1 is in write-ahead-log mode; open it once with Presenzo, which switches it "
                                       "back, then try again.")
                            .arg(path));
}

// There are three outcomes. A sound database prints its version and "integrity: ok" and returns 0.
// A sound file that is not this program's prints only NotOurs. A damaged file prints its version
// and each problem. The last two both return ExitDamaged.
int check(const QString& file) {
    const Findings findings = inspect(file);
    if (findings.Damaged || findings.NotOurs.isEmpty())
        say(QStringLiteral("schema version: %1 (this program writes %2)")
                .arg(findings.SchemaVersion)
                .arg(CurrentSchemaVersion()));
    if (!findings.Damaged && findings.NotOurs.isEmpty()) {
        say(QStringLiteral("integrity: ok"));
        return 0;
    }
    if (!findings.Damaged) {
        say(findings.NotOurs);
        return ExitDamaged;
    }
    say(QStringLiteral("integrity: damaged"));
    for (const QString& problem : findings.Problems) say(QStringLiteral("  ") + problem);
    return ExitDamaged;
}

// The source itself or one of its journal files: a backup there would be deleted or would destroy it.
bool isPartOfDatabase(const QString& source, const QString& target) {
    // canonicalFilePath is empty for a path that does not exist, so the target's folder is made
    // canonical rather than the target itself. For example, source "db/p.sqlite" and target
    // "db/../db/p.sqlite-journal" give a candidate equal to the canonical source plus "-journal".
    // The raw comparisons catch the cases where the source itself does not resolve.
    const QString canonical = QFileInfo(source).canonicalFilePath();
    const QFileInfo info(target);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString candidate = folder + QLatin1Char('/') + info.fileName();
    if (candidate == canonical || candidate == source || target == source) return true;
    for (const QString& suffix : JournalSuffixes())
        if (candidate == canonical + suffix || target == source + suffix) return true;
    return false;
}

// On a terminal, how far the backup is, on one line written over as it grows.
class TerminalProgress {
public:
    BackupProgress callback() {
        // When stderr is not a terminal, an empty callback is returned, so redirected output gets
        // no progress lines.
        if (!isatty(STDERR_FILENO)) return {};
        // The lambda keeps this, so the TerminalProgress object must outlive the copy, as it does
        // in backup(). The line is redrawn only when the percentage changes, and "\r" returns to
        // the start of the line.
        return [this](int percent) {
            if (percent != shown_) {
                shown_ = percent;
                std::fprintf(stderr, "\rCopying: %3d%%", percent);
                std::fflush(stderr);
            }
            return true;
        };
    }
    ~TerminalProgress() {
        // The newline ends the progress line, and only if one was drawn.
        if (shown_ >= 0) std::fputc('\n', stderr);
    }

private:
    int shown_ = -1;
};

int backup(const QString& source, const QString& target) {
    // The name clash is checked before refuseExisting, so that a target which is the database or
    // one of its journals gets the more telling message.
    if (isPartOfDatabase(source, target))
        throw FileError(QStringLiteral("%1 is the database itself or one of its journal files; choose another name "
                                       "for the backup.")
                            .arg(target));
    refuseExisting(target);
    // A backup only reads the source, so a newer schema or write-ahead-log mode does not stop it.
    requireSound(source, false);
    TerminalProgress progress;
    CopyDatabaseInOneRead(source, target, progress.callback());
    return 0;
}

int addEmployee(const QString& file, const QString& name, const QString& levelText) {
    // With no --level, levelText is empty and the employee gets slUser. A number outside slNone to
    // slAdmin, or text that is not a number, is a command-line error.
    int level = slUser;
    if (!levelText.isEmpty()) {
        bool ok = false;
        level = levelText.toInt(&ok);
        if (!ok || level < slNone || level > slAdmin) wrongCommandLine(QStringLiteral("The level must be 0, 1, 2 or 3."));
    }
    // The level is checked before the database, so a bad --level is reported without the file
    // being opened.
    requireSound(file, true);
    const qint64 id = AddEmployee(file, name, SecurityLevels(level));
    say(QStringLiteral("added %1 with id %2").arg(name).arg(id));
    return 0;
}

// The count includes the command itself at index 0: "create FILE" needs 2.
void requireCount(const QStringList& positional, int count) {
    if (positional.size() < count) wrongCommandLine(QStringLiteral("%1 needs more arguments.").arg(positional[0]));
    if (positional.size() > count) wrongCommandLine(QStringLiteral("%1 takes fewer arguments.").arg(positional[0]));
}

int run(const QStringList& arguments) {
    // Report commands parse their own options. QCommandLineParser below would reject options such
    // as --out, so they are dispatched first.
    if (IsReportCommand(arguments)) return RunReportCommand(arguments);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption levelOption(QStringLiteral("level"), QString(), QStringLiteral("N"));
    parser.addOption(help);
    parser.addOption(levelOption);
    // parse() is used because process() would print and exit by itself; this way its error goes
    // through wrongCommandLine like any other.
    if (!parser.parse(arguments)) wrongCommandLine(parser.errorText());
    if (parser.isSet(help)) return usage(stdout, 0);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) wrongCommandLine(QStringLiteral("No command was given."));
    const QString& command = args[0];
    if (parser.isSet(levelOption) && command != QLatin1String("add-employee"))
        wrongCommandLine(QStringLiteral("--level belongs to add-employee."));
    if (command == QLatin1String("create")) {
        requireCount(args, 2);
        makeInPlace(fileArgument(args[1]), [](const QString& path) { CreateDatabaseFile(path); });
        return 0;
    }
    if (command == QLatin1String("create-admin")) {
        requireCount(args, 3);
        const QString file = fileArgument(args[1]);
        const QString name = nameArgument(args[2]);
        // The file is checked before the password is asked for, so nobody types a password for a
        // database that cannot be made. makeInPlace checks again.
        refuseExisting(file);
        const QString password = askNewPassword(name);
        // The lambda takes name and password by reference, which works because makeInPlace calls
        // it before returning.
        makeInPlace(file, [&](const QString& path) { CreateDatabaseWithAdministrator(path, name, password); });
        return 0;
    }
    if (command == QLatin1String("demo")) {
        requireCount(args, 2);
        // The demo data is built around the current time.
        makeInPlace(fileArgument(args[1]), [](const QString& path) { CreateDemoDatabase(path, platform::Now()); });
        return 0;
    }
    if (command == QLatin1String("check")) {
        requireCount(args, 2);
        return check(fileArgument(args[1]));
    }
    if (command == QLatin1String("backup")) {
        requireCount(args, 3);
        return backup(fileArgument(args[1]), fileArgument(args[2]));
    }
    if (command == QLatin1String("add-employee")) {
        requireCount(args, 3);
        return addEmployee(fileArgument(args[1]), nameArgument(args[2]), parser.value(levelOption));
    }
    if (command == QLatin1String("set-password")) {
        requireCount(args, 3);
        const QString file = fileArgument(args[1]);
        const QString name = nameArgument(args[2]);
        // Soundness is checked before the password prompt, so a damaged or unsuitable file is
        // refused without asking.
        requireSound(file, true);
        SetEmployeePassword(file, name, askNewPassword(name));
        return 0;
    }
    wrongCommandLine(QStringLiteral("There is no command %1.").arg(command));
}
}  // namespace

// The bytes of Argument with everything but printable ASCII written as \xHH.
static QString escaped(const QByteArray& argument) {
    // Each byte outside 0x20 to 0x7e becomes a four-character escape: the bytes "caf" followed by
    // 0xE9 come out as caf\xe9.
    QString text;
    for (const char byte : argument) {
        const auto value = static_cast<unsigned char>(byte);
        text += value >= 0x20 && value < 0x7f ? QString(QChar(value)) : QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// Names are held as Unicode text; an argument whose bytes are not UTF-8 would come out as another
// name, so it is refused instead of being changed.
static void refuseUndecodableArguments(int argc, char** argv) {
    // Index 0, the program's own name, is skipped. An argument is refused when decoding its bytes
    // and encoding them again does not give back the same bytes.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (QFile::encodeName(QFile::decodeName(bytes)) != bytes)
            throw AppError(QStringLiteral("\"%1\" is not UTF-8 text; rename the file (or give a link to it whose name "
                                          "is UTF-8). Nothing was done.")
                               .arg(escaped(bytes)));
    }
}

// The report commands lay out text with the system's fonts, which a GUI application object
// provides; on a machine without a display it draws offscreen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    // The arguments are decoded here because the kind of application object depends on the
    // command, and the command has to be known before any application object exists.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    if (!IsReportCommand(arguments)) return std::make_unique<QCoreApplication>(argc, argv);
    // The offscreen platform is set only when the user has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Qt's own remarks (a missing runtime folder, a font fallback) are not the user's business; what
// goes wrong in the tool's work is told in its own words.
void keepQtRemarksQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped; critical and fatal ones still reach stderr.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

int main(int argc, char** argv) {
    // The handler is installed before the application object is made, so remarks made while it is
    // constructed are filtered too.
    qInstallMessageHandler(keepQtRemarksQuiet);
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    try {
        // The check runs inside the try block, so its AppError is printed and returned as
        // ExitFailed like any other.
        refuseUndecodableArguments(argc, argv);
        return run(app->arguments());
    } catch (const UsageProblem& problem) {
        // A script running a report reads one line; the usage text is for people.
        if (IsReportCommand(app->arguments())) {
            // Report commands get only the one-line problem, with no usage text after it.
            tell(problem.text);
            return ExitUsage;
        }
        std::fprintf(stderr, "presenzo-dbtool: %s\n\n", qUtf8Printable(problem.text));
        return usage(stderr, ExitUsage);
    } catch (const AppError& error) {
        // An AppError that is not a UsageProblem ends the run with one line and ExitFailed.
        std::fprintf(stderr, "presenzo-dbtool: %s\n", qUtf8Printable(error.message()));
        return ExitFailed;
    }
}
