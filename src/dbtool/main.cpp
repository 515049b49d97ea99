// presenzo-dbtool: the database work an office administrator does without the program's window.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "data/Administration.h"
#include "data/Backup.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "platform/Services.h"
#include "platform/TerminalSecret.h"
#include "util/Errors.h"

namespace {
// Exit codes: 0 done, 1 the work failed, 2 the command line was wrong, 3 the check found damage.
constexpr int ExitFailed = 1, ExitUsage = 2, ExitDamaged = 3;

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
    "\n"
    "Passwords are never taken from the command line. Exit codes: 0 done, 1 failed,\n"
    "2 wrong command line, 3 the check found damage.\n"
    "Every command takes --help.\n";

int usage(FILE* out, int code) {
    std::fputs(UsageText, out);
    return code;
}

void say(const QString& text) { std::fprintf(stdout, "%s\n", qUtf8Printable(text)); }

// Asks twice so that a typing slip does not lock anybody out.
QString askNewPassword(const QString& name) {
    QString first, second;
    if (!platform::ReadSecretLine(QStringLiteral("New password for %1: ").arg(name), first))
        throw AppError(QStringLiteral("No password was given."));
    if (!platform::ReadSecretLine(QStringLiteral("The same password again: "), second))
        throw AppError(QStringLiteral("No password was given."));
    if (first != second) throw AppError(QStringLiteral("The two passwords differ; nothing was changed."));
    if (first.trimmed().isEmpty()) throw AppError(QStringLiteral("The password must not be empty."));
    return first;
}

int check(const QString& file) {
    const DatabaseCheck result = CheckDatabaseFile(file);
    say(QStringLiteral("schema version: %1 (this program writes %2)")
            .arg(result.SchemaVersion)
            .arg(CurrentSchemaVersion()));
    if (result.IntegrityOk) {
        say(QStringLiteral("integrity: ok"));
        return 0;
    }
    say(QStringLiteral("integrity: damaged"));
    for (const QString& problem : result.Problems) say(QStringLiteral("  ") + problem);
    return ExitDamaged;
}

int addEmployee(const QStringList& args) {
    if (args.size() != 3 && !(args.size() == 5 && args[3] == QLatin1String("--level"))) return usage(stderr, ExitUsage);
    int level = slUser;
    if (args.size() == 5) {
        bool ok = false;
        level = args[4].toInt(&ok);
        if (!ok || level < slNone || level > slAdmin) {
            std::fprintf(stderr, "presenzo-dbtool: the level must be 0, 1, 2 or 3\n");
            return ExitUsage;
        }
    }
    const qint64 id = AddEmployee(args[1], args[2], SecurityLevels(level));
    say(QStringLiteral("added %1 with id %2").arg(args[2].trimmed()).arg(id));
    return 0;
}

int run(const QStringList& args) {
    if (args.isEmpty()) return usage(stderr, ExitUsage);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) return usage(stdout, 0);
    const QString& command = args[0];
    if (command == QLatin1String("create") && args.size() == 2) {
        CreateDatabaseFile(args[1]);
        return 0;
    }
    if (command == QLatin1String("create-admin") && args.size() == 3) {
        CreateDatabaseWithAdministrator(args[1], args[2], askNewPassword(args[2]));
        return 0;
    }
    if (command == QLatin1String("demo") && args.size() == 2) {
        CreateDemoDatabase(args[1], platform::Now());
        return 0;
    }
    if (command == QLatin1String("check") && args.size() == 2) return check(args[1]);
    if (command == QLatin1String("backup") && args.size() == 3) {
        CopyDatabaseInOneRead(args[1], args[2]);
        return 0;
    }
    if (command == QLatin1String("add-employee")) return addEmployee(args);
    if (command == QLatin1String("set-password") && args.size() == 3) {
        SetEmployeePassword(args[1], args[2], askNewPassword(args[2]));
        return 0;
    }
    return usage(stderr, ExitUsage);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (const AppError& error) {
        std::fprintf(stderr, "presenzo-dbtool: %s\n", qUtf8Printable(error.message()));
        return ExitFailed;
    }
}
