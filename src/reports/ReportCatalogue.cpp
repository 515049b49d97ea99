/*
 * Builds the tree of report templates shown to the user and maps a chosen path back to a file.
 * Small helpers for the reports window test a report's SQL and give the date ranges of the named
 * presets. ScanReportFolder walks folders depth-first, keeps a folder even when it holds no
 * template, lists templates by base name, and sorts each level by caption.
 */
#include "reports/ReportCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "util/Conversions.h"
#include "util/Files.h"

namespace {

// Deep enough for any real folder tree; stops a folder linked into itself.
constexpr int kMaxFolderDepth = 32;

bool IsTemplateName(const QString& Name) {
    // Names that start with a lower-case r are skipped. ".fr3" may stand anywhere after the first
    // character, so "a.FR3" passes while ".fr3" alone does not.
    if (Name.startsWith(QLatin1Char('r'))) return false;
    return Name.toLower().indexOf(QLatin1String(".fr3")) >= 1;
}

void SortEntries(QList<TReportTreeEntry>& Entries) {
    std::stable_sort(Entries.begin(), Entries.end(), [](const TReportTreeEntry& a, const TReportTreeEntry& b) {
        // Captions are ordered case-folded first, with a case-sensitive comparison as the
        // tie-break, so "apple" and "Apple" keep a fixed order. The stable sort keeps scan order
        // for full ties.
        const int folded = a.Caption.toLower().localeAwareCompare(b.Caption.toLower());
        if (folded != 0) return folded < 0;
        return a.Caption.localeAwareCompare(b.Caption) < 0;
    });
}

QList<TReportTreeEntry> Scan(const QString& Folder, int Depth, QSet<QString>& Visited) {
    QList<TReportTreeEntry> entries;
    const QString canonical = QFileInfo(Folder).canonicalFilePath();
    // Visited holds only the folders on the current path and is emptied on the way back. A cycle
    // therefore stops, but a folder reached by two links is scanned under each.
    if (Depth > kMaxFolderDepth || Visited.contains(canonical)) return entries;
    Visited.insert(canonical);
    const QFileInfoList infos =
        QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        // Dot-names are left out even though the listing includes hidden entries.
        if (name.startsWith(QLatin1Char('.'))) continue;
        if (info.isDir()) {
            entries.append({name, true, Scan(info.filePath(), Depth + 1, Visited)});
        } else if (IsTemplateName(name)) {
            entries.append({FileBaseName(name), false, {}});
        }
    }
    Visited.remove(canonical);
    SortEntries(entries);
    return entries;
}

}  // namespace

QList<TReportTreeEntry> ScanReportFolder(const QString& Folder) {
    QSet<QString> visited;
    return Scan(Folder, 0, visited);
}

QString ReportFileOfCaptions(const QStringList& Captions) {
    const QString path = Captions.join(QLatin1Char('/')) + QStringLiteral(".fr3");
    if (QFileInfo::exists(path)) return path;
    const QFileInfo wanted(path);
    const QStringList names = wanted.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (name.compare(wanted.fileName(), Qt::CaseInsensitive) == 0) return wanted.dir().filePath(name);
    return path;
}

bool QueryOffersEmployees(const QString& ReportSQL) {
    // These are plain case-sensitive substring tests, so they match lower-case SQL only.
    return ReportSQL.contains(QLatin1String("employees")) || ReportSQL.contains(QLatin1String("time_audit")) ||
           ReportSQL.contains(QLatin1String("messages"));
}

bool QueryOffersResources(const QString& ReportSQL) {
    return ReportSQL.contains(QLatin1String("resources")) || ReportSQL.contains(QLatin1String("time_audit"));
}

QStringList DatePresetNames() {
    return {"Today", "This Week", "This Month", "This Year", "Yesterday", "Last Week", "Last Month", "Last Year"};
}

std::optional<std::pair<QDate, QDate>> DatePresetRange(const QString& Item, const QDate& Today) {
    // addMonths clamps the day: from 31 March, lastMonth is the last day of February, and only its
    // year and month are used.
    const QDate lastMonth = Today.addMonths(-1);
    if (Item == QLatin1String("Today")) return std::pair{Today, Today};
    if (Item == QLatin1String("This Week")) return std::pair{StartOfWeek(Today), StartOfWeek(Today).addDays(6)};
    if (Item == QLatin1String("This Month"))
        return std::pair{FirstOfMonth(Today), LastOfMonth(Today.year(), Today.month())};
    if (Item == QLatin1String("This Year")) return std::pair{QDate(Today.year(), 1, 1), QDate(Today.year(), 12, 31)};
    if (Item == QLatin1String("Yesterday")) return std::pair{Today.addDays(-1), Today.addDays(-1)};
    if (Item == QLatin1String("Last Week")) {
        const QDate from = StartOfWeek(Today.addDays(-7));
        return std::pair{from, from.addDays(6)};
    }
    if (Item == QLatin1String("Last Month"))
        return std::pair{FirstOfMonth(lastMonth), LastOfMonth(lastMonth.year(), lastMonth.month())};
    if (Item == QLatin1String("Last Year"))
        return std::pair{QDate(Today.year() - 1, 1, 1), QDate(Today.year() - 1, 12, 31)};
    // Any other caption gives nullopt.
    return std::nullopt;
}
