/*
 * Turns a failed database connection into text for the user. The database file is taken from the
 * connection string, or else a fixed default name in DataPath; DataFolderOrigin says why that
 * folder was chosen, and DescribeConnectionProblem picks a message and the offers to create or
 * retry for each DatabaseProblem. All texts are translated in the "ConnectionReport" context.
 */
#include "data/ConnectionReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "data/fDM.h"
#include "settings/Config.h"

namespace {
// Every text here is translated under the one "ConnectionReport" context, so a translation must be
// filed under that context to be found.
QString tr(const char* text) { return QCoreApplication::translate("ConnectionReport", text); }

// Paths are shown with the platform's own separators.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QString databaseFileOf(const TConfig& config) {
    const QString path = DataSourceOf(config.ConnectionString);
    // DataPath is joined without a separator, so it is expected to end with one.
    return path.isEmpty() ? config.DataPath + QStringLiteral("presenzo.mdb") : path;
}
}  // namespace

QString DataFolderOrigin(const TConfig& Config) {
    // Each DataPathOrigin value has its own text; a value outside the enum gets an empty text.
    switch (Config.DataPathFrom) {
        case DataPathOrigin::ProgramFolder: return tr("the program's own folder");
        case DataPathOrigin::ProgramDataFolder: return tr("the Data folder next to the program");
        case DataPathOrigin::MachineSetting:
            return tr("the data folder set by DataPath in %1").arg(shown(Config.MachineIniFile));
        case DataPathOrigin::Default:
            return tr("the default data folder, as no DataPath is set in %1").arg(shown(Config.MachineIniFile));
    }
    return {};
}

ConnectionReport DescribeConnectionProblem(const TConfig& Config, DatabaseProblem Problem, const QString& Detail) {
    // The path and the origin are worked out before the switch, even for None, which discards
    // them.
    const QFileInfo file(databaseFileOf(Config));
    const QString name = file.fileName();
    const QString folder = shown(file.absolutePath());
    const QString path = shown(file.absoluteFilePath());
    const QString origin = DataFolderOrigin(Config);
    ConnectionReport report;
    // The store's text is trimmed so that a trailing line break does not show up in the report.
    report.detail = Detail.trimmed();
    switch (Problem) {
        // No problem gives an empty report: no text and no detail, and neither offer is set.
        case DatabaseProblem::None: return {};
        case DatabaseProblem::NoFileNamed:
            // Only the file name is shown, because no folder is known to name; nothing is offered.
            report.text = tr("No database file is set: choose the data folder that holds %1.").arg(name);
            break;
        case DatabaseProblem::FolderMissing:
            report.text = tr("Presenzo looked for the database %1 in %2 (%3), but that folder does not exist or "
                             "cannot be reached.")
                              .arg(name, folder, origin);
            // A folder that cannot be reached may come back, so a retry is offered along with
            // creating a new database.
            report.offerCreate = report.offerRetry = true;
            break;
        case DatabaseProblem::Missing:
            report.text = tr("Presenzo looked for the database %1 in %2 (%3), but there is no such file there.")
                              .arg(name, folder, origin);
            // Missing, unreadable-format and table-less files offer only to create a new database,
            // since retrying would find the same file.
            report.offerCreate = true;
            break;
        case DatabaseProblem::NotADatabase:
            report.text = tr("The file %1 (in %2) is not a database Presenzo can read: it may be damaged or be "
                             "another kind of file.")
                              .arg(path, origin);
            report.offerCreate = true;
            break;
        case DatabaseProblem::NoTables:
            report.text = tr("The database %1 (in %2) holds none of Presenzo's tables.").arg(path, origin);
            report.offerCreate = true;
            break;
        case DatabaseProblem::Locked:
            report.text = tr("The database %1 (in %2) is locked: another workstation or program is using it and "
                             "did not let go in time.")
                              .arg(path, origin);
            // Locks, access failures and the journal mode case offer only a retry, because the
            // file itself may be sound.
            report.offerRetry = true;
            break;
        case DatabaseProblem::Unreadable:
            report.text = tr("The database %1 (in %2) cannot be read: your access rights do not allow it, or the "
                             "disk or network folder failed.")
                              .arg(path, origin);
            report.offerRetry = true;
            break;
        case DatabaseProblem::JournalMode:
            report.text = tr("The database %1 (in %2) is in write-ahead-log mode, which several workstations cannot "
                             "share over a network folder, and it could not be switched back. Close the other "
                             "programs using it and try again.")
                              .arg(path, origin);
            report.offerRetry = true;
            break;
    }
    return report;
}

QString WaitingForDatabaseText(const TConfig& Config) {
    // Uses the same file resolution as the reports, so the waiting text names the same file the
    // connection is using.
    return tr("Waiting for the database %1: another workstation or program is using it...")
        .arg(shown(QFileInfo(databaseFileOf(Config)).absoluteFilePath()));
}
