#pragma once

#include <QString>

#include "data/DatabaseFile.h"

class TConfig;

// What the connection bar tells the user when the database cannot be used, in plain words: which
// file was looked for, where (and why there), what is wrong with it, and what can be done.
struct ConnectionReport {
    QString text;              // the file, the place and what is wrong
    QString detail;            // the store's own text, for whoever needs it
    bool offerCreate = false;  // a new database may be made in its place
    bool offerRetry = false;   // the cause may pass (a lock, a folder not reachable)
};

// Where the data folder came from, in words ("the Data folder next to the program").
QString DataFolderOrigin(const TConfig& Config);

// The report for a connection that failed with Problem; Detail is the store's text.
ConnectionReport DescribeConnectionProblem(const TConfig& Config, DatabaseProblem Problem, const QString& Detail);

// What the board area says while the start waits for a locked database.
QString WaitingForDatabaseText(const TConfig& Config);
