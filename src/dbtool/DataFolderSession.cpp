/*
 * Opens a data folder's database for the tool. The folder is checked and made absolute, the
 * settings are pointed at it, and the connection is retried while another workstation holds the
 * lock. Once connected, the shared options are loaded and the run starts logged out; LogInAs can
 * then log a named employee in. The destructor closes the connection before the data module is
 * destroyed.
 */
#include "dbtool/DataFolderSession.h"

#include <QFileInfo>
#include <QThread>

#include "data/StartConnection.h"
#include "dbtool/CommandLine.h"
#include "security/LoginCheck.h"
#include "security/SecurityState.h"
#include "util/ReadableDates.h"

namespace {

// Throws FileError when the path does not exist or is a regular file; only an existing folder
// comes back, as an absolute path.
QString folderArgument(const QString& Folder) {
    const QFileInfo info(Folder);
    if (!info.exists()) throw FileError(QStringLiteral("There is no data folder %1.").arg(Folder));
    if (!info.isDir()) throw FileError(QStringLiteral("%1 is a file, not a data folder.").arg(Folder));
    return info.absoluteFilePath();
}

// As a workstation starts: each try waits briefly for the lock, and tries go on for as long as
// a workstation would wait.
constexpr int TryMs = StartConnection::DefaultTryMs, PauseMs = StartConnection::DefaultPauseMs,
              TotalMs = StartConnection::DefaultTotalMs;

}  // namespace

// A throwaway TConfig is used only to learn the reports path of that data folder; no database is
// opened here.
QString ReportsFolderOf(const QString& Folder) {
    TConfig config;
    config.UseDataPath(folderArgument(Folder));
    return config.ReportsPath;
}

DataFolderSession::DataFolderSession(const QString& Folder) : m_folder(folderArgument(Folder)) {
    m_config.UseDataPath(m_folder);
    TConfig::SetShortDateFormat(ReadableDateFormat());
    m_dm = std::make_unique<TDM>(m_config);
    connectWaitingForTheLock();
    try {
        // A failure to load the options is told on standard error but does not end the session, so
        // the run goes on with the settings as they stand.
        m_config.LoadOptions();
    } catch (const AppError& error) {
        tell(error.message());
    }
    LogOut(m_config);
}

bool DataFolderSession::connectOnce() {
    // The wait limit of TryMs lives for this one try only. Both the connection and the table check
    // must succeed; when either fails, the cause is left in Problem for the caller.
    const TStore::WaitLimit wait(m_dm->Store(), TryMs);
    return m_dm->Connect() && m_dm->CheckTables();
}

void DataFolderSession::connectWaitingForTheLock() {
    const QString database = DataSourceOf(m_config.ConnectionString);
    const qint64 started = TStore::ClockMs();
    while (!connectOnce()) {
        // Only a locked database is retried, and only while one more pause still fits in TotalMs.
        // For example, with a 500 ms pause and a 10000 ms total, a failed try at 9600 ms stops
        // instead of sleeping again.
        if (m_dm->Problem == DatabaseProblem::Locked && TStore::ClockMs() - started + PauseMs < TotalMs) {
            QThread::msleep(PauseMs);
            continue;
        }
        if (m_dm->Problem == DatabaseProblem::Locked)
            throw DatabaseError(QStringLiteral("Could not open %1: the database stayed busy for %2 seconds; another "
                                               "workstation is writing. Try again.")
                                    .arg(database)
                                    .arg(TotalMs / 1000));
        // The detailed error text is preferred, and the general message is used when there is no
        // detail.
        const QString why = m_dm->ErrorDetail.isEmpty() ? m_dm->ErrorMsg : m_dm->ErrorDetail;
        throw DatabaseError(QStringLiteral("Could not open %1: %2").arg(database, why));
    }
}

DataFolderSession::~DataFolderSession() {
    // Closed before the data module goes, so that it writes no exit record for this run.
    if (m_dm) m_dm->CloseConnection();
}

// Only an unknown name and a wrong password are refused; any other outcome logs the employee in
// with the id, name and level that CheckLogin found.
void DataFolderSession::LogInAs(const QString& Name, const QString& Password) {
    const LoginAttempt attempt = CheckLogin(*m_dm, Name, Password);
    if (attempt.outcome == LoginAttempt::UnknownName)
        throw AppError(QStringLiteral("There is no employee %1.").arg(Name));
    if (attempt.outcome == LoginAttempt::WrongPassword)
        throw AppError(QStringLiteral("The password of %1 is wrong; nothing was written.").arg(Name));
    LogIn(m_config, attempt.employeeId, attempt.employeeName, attempt.level);
}
