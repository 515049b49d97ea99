#pragma once

#include <QString>
#include <memory>

#include "data/fDM.h"
#include "settings/Config.h"

// A data folder's database opened for reading reports, as a workstation opens it but without its
// start and exit records: the shared settings are read, nobody is logged in, and the connection
// closes again without a trace in the users table. Throws AppError naming the folder and the cause.
class DataFolderSession {
public:
    explicit DataFolderSession(const QString& Folder);
    ~DataFolderSession();
    DataFolderSession(const DataFolderSession&) = delete;
    DataFolderSession& operator=(const DataFolderSession&) = delete;

    TConfig& Config() { return m_config; }
    TDM& DM() { return *m_dm; }
    const QString& Folder() const { return m_folder; }

    // Logs Name in for this run after checking the password, as the log-in dialog does.
    void LogInAs(const QString& Name, const QString& Password);

private:
    bool connectOnce();
    void connectWaitingForTheLock();

    QString m_folder;
    TConfig m_config;
    std::unique_ptr<TDM> m_dm;
};

// The reports folder of a data folder, with a separator at the end.
QString ReportsFolderOf(const QString& Folder);
