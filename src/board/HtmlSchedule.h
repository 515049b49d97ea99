#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class BoardModel;

// The colours and fonts the board shows, which the page copies.
struct HtmlTableLook {
    QColor headerBackground{0xdd, 0xe6, 0xf3};
    QColor headerText{Qt::black};
    QColor cellBackground{Qt::white};
    QColor cellText{Qt::black};
    QFont headerFont;
    QFont cellFont;
};

// The marks that stand for ticked boxes in the page, as numeric entities so that they survive any
// page encoding.
inline constexpr const char* HtmlTickMark = "&#10004;";

// The board as an HTML page fragment: a style block with one class per distinct cell look
// (".c0", ".c1", ... in order of first use), then a bordered, full-width table with the header row
// first and one row per board row. Every text is escaped. Ticked boxes are written as a visible
// mark; each row carries its state as a class ("in" or "out"; the header row "head").
QString BoardHtmlTable(const BoardModel& board, const HtmlTableLook& look);

// The schedule page: "%ExportRefreshRate%" and then "%PresenzoSchedule%" replaced, each in its first
// place only; an empty template gives the table alone.
QString SchedulePageText(const QString& templateText, int refreshRate, const QString& boardTable);

// Where the schedule page is written and from what.
struct ScheduleExportSettings {
    QString exportFolder;  // HTMLSchedulePath, ending with a separator; empty: no export
    QString dataFolder;    // DataPath, where the template lies
    int refreshRate = 60;  // RefreshRate, the page's own reload delay in seconds
};

// The timed export of the schedule page. It does nothing while no export folder is set or the
// template is missing. A page that cannot be written is reported once, not at every tick: the
// next report comes only after an export has succeeded again.
class ScheduleExporter {
public:
    static constexpr const char* TemplateName = "PresenzoScheduleTemplate.html";
    static constexpr const char* PageName = "PresenzoSchedule.html";
    // The resources board's page, beside the schedule page (which always holds the staff).
    static constexpr const char* ResourcesPageName = "PresenzoResources.html";

    // Writes the page (named pageName in the export folder, from the schedule template); boardTable
    // is asked for the table only when a page is written. Returns the warning to show, or an empty
    // text when there is nothing to show.
    QString run(const ScheduleExportSettings& settings, const std::function<QString()>& boardTable,
                const char* pageName = PageName);
    bool failing() const { return m_failing; }

private:
    bool m_failing = false;
};
