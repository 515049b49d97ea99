#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TDM;
class TReportBinding;
namespace reportengine {
class Report;
}

// What a template lets a run choose, as the reports window offers it.
struct TemplateChoices {
    bool Hours = false;      // an hours report: its data is the whole hours table, nothing to choose
    bool Dates = false;      // --from/--to/--month narrow its query
    bool Employees = false;  // --employee narrows it
    bool Resources = false;  // --resource narrows it
    bool Sort = false;       // --sort orders it by its fields
    QStringList Parameters;  // values it asks for (--set), in the template's order
    bool ReadsMessages = false;
};

// The choices of the template loaded in Report.
TemplateChoices ChoicesOf(const reportengine::Report& Report);

// The choices as given on the command line.
struct RunChoices {
    QString From, To, Month;
    QStringList Employees, Resources;
    QString Sort;
    QMap<QString, QString> Values;  // --set NAME=VALUE
};

// What the run hands to the report binding.
struct RunPlan {
    QString Filter;
    QString Sort;
    bool ReadsMessages = false;
};

// The template file of the report Name ("Time Audit", "Attendance/Hours Worked") in ReportsFolder.
// Throws UsageProblem for a name that leaves the folder and AppError when there is no such report.
QString ReportFileNamed(const QString& ReportsFolder, const QString& Name);

// Checks the choices against the template File and the database, and turns them into the filter
// and sort the reports window would make. Throws UsageProblem for a choice the report does not
// take or a value that is no date, AppError for a name the database does not know.
RunPlan PlanRun(TReportBinding& Binding, TDM& DM, const QString& File, const QString& Name, const RunChoices& Choices);

// One report of a reports folder, for the list.
struct ReportListing {
    QString Name;   // as "report" takes it
    QString Title;  // the template's own name, else the file's
    QStringList Choices;
};

// Every template of ReportsFolder and its sub-folders, in the order the reports window lists them.
// A template that cannot be read is listed with the reason as its only choice.
QList<ReportListing> ListReports(const QString& ReportsFolder);
