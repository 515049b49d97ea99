#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// What the reports window lists: the templates of the reports folder and its sub-folders.
struct TReportTreeEntry {
    QString Caption;
    bool IsFolder = false;
    QList<TReportTreeEntry> Children;  // sorted by caption, folders and templates mixed
};

// The entries of Folder: every sub-folder (scanned in turn, listed even when it holds no template)
// and every file whose lower-cased name holds ".fr3" after its first character, captioned without
// its extension. Names beginning with "." and files beginning with a lower-case "r" are left out.
QList<TReportTreeEntry> ScanReportFolder(const QString& Folder);

// The template file of a tree entry from the captions of the root (the reports folder without its
// trailing separator) down to the entry: joined by "/" with ".fr3" appended. When no file has
// exactly that name, a file in the same folder whose name differs only in letter case is taken.
QString ReportFileOfCaptions(const QStringList& Captions);

// Which filter categories a report query (lower-cased) offers.
bool QueryOffersEmployees(const QString& ReportSQL);
bool QueryOffersResources(const QString& ReportSQL);

// The date range of a preset of the reports window ("Today", "This Week", ... "Last Year"), the
// week starting on the user's first day of the week; nothing for any other text.
std::optional<std::pair<QDate, QDate>> DatePresetRange(const QString& Item, const QDate& Today);

// The presets in the order the window offers them.
QStringList DatePresetNames();
