#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "reportengine/DataSource.h"
#include "reportengine/Report.h"
#include "reports/ReportDataSources.h"
#include "reports/ReportSql.h"

class TDM;

// The kind of output of a report run.
enum TPrintType { ptPrint, ptPreview, ptEMail };

// The report engine as the program uses it: one loaded template (frxReport1), the two named links
// to the data module's report queries or to the hours table, the program's functions, and the
// preparation of a template's queries before a run.
//
//     TReportBinding reports(dm);
//     reports.InitializeReport(file, filter, sort);   // loads, sets variables, opens the queries
//     reports.frxReport1.prepare();
//     ...                                             // print, preview or export the pages
//     reports.FinishRun();                            // closes the queries again
class TReportBinding {
public:
    explicit TReportBinding(TDM& dm);
    ~TReportBinding();
    TReportBinding(const TReportBinding&) = delete;
    TReportBinding& operator=(const TReportBinding&) = delete;

    TDM& DM() const { return m_dm; }

    reportengine::Report frxReport1;
    TfrxDBDataset frxDBDataset1{QStringLiteral("frxDBDataset1")};  // master data
    TfrxDBDataset frxDBDataset2{QStringLiteral("frxDBDataset2")};  // detail data
    reportengine::TableDataSource xRowDataset, xColDataset;        // offered to templates, no rows

    // Loads the template (a missing file leaves the report empty) and returns its stored "SQL"
    // text, lower-cased; empty when it has none. Throws AppError naming the file when the template
    // cannot be read.
    QString GetReportSQL(const QString& sReportFile);

    // The filter for a template from the reports window's choices (see ::BuildReportFilter).
    QString BuildReportFilter(const QString& sReportFile, const QDate& DateFrom, const QDate& DateTo,
                              const QList<TFilterEntry>& Selected);

    // Loads the template, writes varCurrencyStr, varSystemDate and varDateTime, and opens its data:
    // for an hours report the hours table, refilled; otherwise the main query narrowed by the filter
    // and the sort, and the detail query ("SubSQL") as stored. A query the database rejects is shown
    // with ShowADOErrors and the run goes on without it. With security on, until the queries close,
    // they read only the messages sent to or by the logged-in employee (none while nobody is logged
    // in) unless the administrator runs the report.
    void InitializeReport(const QString& sReportFile, const QString& sFilter, const QString& sOrderByFields);

    // Whether the loaded template's "Hours" variable holds "True" (any case) or a number but 0.
    bool IsHoursReport() const;

    // varDateFrom and varDateTo, for a template opened in the designer.
    void WriteDateRangeVariables(const QDate& DateFrom, const QDate& DateTo);

    // Makes the engine's report empty and runs "SELECT * From time_audit" as its data, for a new
    // template.
    void StartNewReport();

    // Closes qryReport and qrySubReport, and lifts the limit on messages.
    void CloseQueries();
    // Closes both queries and the master link, as at the end of every print or preview.
    void FinishRun();

    // Declares the program's functions to the engine, in the designer's order.
    void DeclareUserFunctions();

private:
    void WriteRunVariables();
    void OpenOrShowError(TQuery& Query, const QString& Sql);
    void LimitMessagesToTheUser();

    TDM& m_dm;
    bool m_messagesLimited = false;
};

// Opens a query whose text comes from a report template so that it can only read: templates are
// shared by every workstation, and a statement in one that writes must not run because someone
// previews a report. A writing statement fails with the store's error, as a rejected query does.
void OpenReportQuery(TDM& dm, TQuery& Query);

// Whether a variable's stored text counts as true: "True" in any letter case, or a number other
// than 0; anything else is false.
bool StoredTextIsTrue(const QString& Text);

// The user's date and time formats as the report variables write them.
QString ShortDateText(const QDate& Date);
QString DateTimeText(const QDateTime& Value);
