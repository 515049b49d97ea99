/*
 * Turns a report template and the command-line choices into what a run needs. ChoicesOf reads the
 * template's variables to learn which choices its query admits. PlanRun checks the given choices
 * against those, resolves names to row ids and builds the filter and sort text. ReportFileNamed
 * maps a slash-separated report name to its template file, and ListReports walks the reports
 * folder to describe each template. Wrong choices go through wrongCommandLine; unknown or
 * ambiguous names are thrown as AppError.
 */
#include "dbtool/ReportChoices.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>

#include "data/Administration.h"
#include "data/fDM.h"
#include "dbtool/CommandLine.h"
#include "platform/Services.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reports/ReportBinding.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportSql.h"

namespace {

// The variables the program writes itself before every run, and the ones that hold the queries.
bool WrittenByTheProgram(const QString& name) {
    // The set is built once. These names are left out of the values a run must supply with --set.
    static const QSet<QString> names{"SQL", "SubSQL", "Hours", "varCurrencyStr", "varSystemDate",
                                     "varDateTime", "varDateFrom", "varDateTo"};
    return names.contains(name);
}

QDate dateArgument(const QString& option, const QString& text) {
    // On top of being a valid ISO date, the text must be exactly ten characters, so only the full
    // YYYY-MM-DD form passes.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid() || text.size() != 10)
        wrongCommandLine(QStringLiteral("--%1 \"%2\" is not a date (YYYY-MM-DD).").arg(option, text));
    return date;
}

std::pair<QDate, QDate> dateRange(const RunChoices& choices) {
    const QDate today = platform::Now().date();
    // --month cannot be combined with --from or --to. With none of the three given, the range is
    // today to today.
    if (!choices.Month.isEmpty()) {
        if (!choices.From.isEmpty() || !choices.To.isEmpty())
            wrongCommandLine(QStringLiteral("--month stands for --from and --to; give one or the other."));
        // "-01" is appended so the month parses as its first day, and the size check keeps only
        // the YYYY-MM form. The last day is the next month's first day minus one, so a February in
        // a leap year ends on day 29.
        const QDate first = QDate::fromString(choices.Month + QStringLiteral("-01"), Qt::ISODate);
        if (!first.isValid() || choices.Month.size() != 7)
            wrongCommandLine(QStringLiteral("--month \"%1\" is not a month (YYYY-MM).").arg(choices.Month));
        return {first, first.addMonths(1).addDays(-1)};
    }
    const QDate from = choices.From.isEmpty() ? today : dateArgument(QStringLiteral("from"), choices.From);
    const QDate to = choices.To.isEmpty() ? today : dateArgument(QStringLiteral("to"), choices.To);
    // Equal dates are accepted and make a one-day range.
    if (to < from) wrongCommandLine(QStringLiteral("The From date should be earlier than the To date."));
    return {from, to};
}

// Each name must resolve to exactly one row id; no match or several matches stop the run. Any
// category other than "Employee" is looked up among resources.
QList<TFilterEntry> entriesNamed(TDM& dm, const QStringList& names, const QString& category) {
    const bool employees = category == QLatin1String("Employee");
    const QString table = employees ? QStringLiteral("employees") : QStringLiteral("resources");
    const QString column = employees ? QStringLiteral("employee_name") : QStringLiteral("resource_name");
    const QString kind = employees ? QStringLiteral("employee") : QStringLiteral("resource");
    QList<TFilterEntry> entries;
    for (const QString& name : names) {
        const QList<qint64> ids = RowIdsByName(dm.Store(), table, column, name);
        if (ids.isEmpty()) throw AppError(QStringLiteral("There is no %1 %2.").arg(kind, name));
        if (ids.size() > 1)
            throw AppError(QStringLiteral("%1 %2s are named %3 (apart from upper and lower case).")
                               .arg(ids.size())
                               .arg(kind, name));
        // Entries keep the order in which the names were given, each carrying the category and the
        // single row id.
        entries.append({TFilterEntry::Parent::Category, category, ids.first()});
    }
    return entries;
}

// The fields of the report's query, as the sort dialog offers them.
QStringList reportFields(TDM& dm, const QString& reportSql) {
    // The data module's shared qry1 is closed before use and closed again on both success and
    // failure, so it is left closed. It opens a probe built from the report's SQL only to read the
    // field names.
    TQuery& query = dm.qry1;
    query.Close();
    query.SetSQL(MakeFieldProbeQuery(reportSql));
    try {
        OpenReportQuery(dm, query);
    } catch (const DatabaseError& error) {
        query.Close();
        throw AppError(QStringLiteral("The report's query cannot be read: %1").arg(error.message()));
    }
    const QStringList fields = query.FieldNames();
    query.Close();
    return fields;
}

QString sortText(TDM& dm, const QString& reportSql, const QString& sort) {
    const QStringList fields = reportFields(dm, reportSql);
    QStringList chosen;
    // Each comma-separated name is matched without regard to case and replaced by the field's own
    // spelling, so "name, date" against the fields Name and Date gives "Name,Date". An unknown
    // name stops the run and lists the fields.
    for (const QString& wanted : sort.split(QLatin1Char(','))) {
        const QString name = wanted.trimmed();
        const auto match = std::find_if(fields.cbegin(), fields.cend(), [&](const QString& field) {
            return field.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (match == fields.cend())
            wrongCommandLine(QStringLiteral("The report has no field \"%1\" to sort by; its fields are %2.")
                                 .arg(name, fields.join(QStringLiteral(", "))));
        chosen << *match;
    }
    return chosen.join(QLatin1Char(','));
}

// Checks in both directions. A choice the template does not take is refused, and so is a --set
// name it does not ask for. Then every parameter it asks for must have been given.
void refuseWhatTheReportDoesNotTake(const TemplateChoices& offered, const RunChoices& choices, const QString& name) {
    const auto refuse = [&](bool given, bool taken, const char* what) {
        if (given && !taken) wrongCommandLine(QStringLiteral("The report %1 takes no %2.").arg(name, QLatin1String(what)));
    };
    // Any one of --from, --to or --month counts as a date choice.
    refuse(!choices.From.isEmpty() || !choices.To.isEmpty() || !choices.Month.isEmpty(), offered.Dates, "dates");
    refuse(!choices.Employees.isEmpty(), offered.Employees, "employees");
    refuse(!choices.Resources.isEmpty(), offered.Resources, "resources");
    refuse(!choices.Sort.isEmpty(), offered.Sort, "sort");
    for (auto value = choices.Values.cbegin(); value != choices.Values.cend(); ++value)
        if (!offered.Parameters.contains(value.key()))
            wrongCommandLine(QStringLiteral("The report %1 asks for no value %2.").arg(name, value.key()));
    for (const QString& parameter : offered.Parameters)
        if (!choices.Values.contains(parameter))
            wrongCommandLine(QStringLiteral("The report %1 asks for %2: give it with --set %2=VALUE.").arg(name, parameter));
}

// Recurses into folders, carrying the chain of captions. The first caption is the reports root,
// and path.mid(1) drops it, so root/Attendance/Hours Worked is listed as "Attendance/Hours
// Worked".
void listFolder(const QList<TReportTreeEntry>& entries, const QStringList& captions, QList<ReportListing>& list) {
    for (const TReportTreeEntry& entry : entries) {
        const QStringList path = captions + QStringList{entry.Caption};
        if (entry.IsFolder) {
            listFolder(entry.Children, path, list);
            continue;
        }
        // The caption stands as the title until the template supplies a non-empty name of its own.
        ReportListing listing{path.mid(1).join(QLatin1Char('/')), entry.Caption, {}};
        try {
            reportengine::Report report;
            report.loadFromFile(ReportFileOfCaptions(path));
            const QString title = report.reportTemplate().reportName();
            if (!title.isEmpty()) listing.Title = title;
            const TemplateChoices choices = ChoicesOf(report);
            if (choices.Dates) listing.Choices << QStringLiteral("--from/--to/--month");
            if (choices.Employees) listing.Choices << QStringLiteral("--employee");
            if (choices.Resources) listing.Choices << QStringLiteral("--resource");
            if (choices.Sort) listing.Choices << QStringLiteral("--sort");
            for (const QString& parameter : choices.Parameters) listing.Choices << QStringLiteral("--set %1=").arg(parameter);
            if (choices.ReadsMessages) listing.Choices << QStringLiteral("--as");
        } catch (const reportengine::ReportError& error) {
            listing.Choices << QStringLiteral("cannot be read: %1").arg(error.message());
        }
        list.append(listing);
    }
}

}  // namespace

TemplateChoices ChoicesOf(const reportengine::Report& Report) {
    TemplateChoices choices;
    // Hours is true only when the variable exists and its stored text reads as true. An hours
    // report then gets no date, employee, resource or sort choice.
    choices.Hours = Report.hasVariable(QStringLiteral("Hours")) &&
                    StoredTextIsTrue(Report.variableText(QStringLiteral("Hours")).toString());
    // Both queries are lower-cased so that the column lookups and the "messages" search ignore
    // case.
    const QString sql = Report.variableText(QStringLiteral("SQL")).toString().toLower();
    const QString detail = Report.variableText(QStringLiteral("SubSQL")).toString().toLower();
    // A report that is not an hours report and has SQL is offered dates when a date column is
    // found, employees or resources when their id column is found, and sorting in every case.
    if (!choices.Hours && !sql.isEmpty()) {
        choices.Dates = !DateColumnOf(sql).isEmpty();
        choices.Employees = !IdColumnOf(sql, QStringLiteral("Employee")).isEmpty();
        choices.Resources = !IdColumnOf(sql, QStringLiteral("Resource")).isEmpty();
        choices.Sort = true;
    }
    // Any occurrence of "messages" in the main or detail query, even inside a longer word, marks
    // the report as reading messages.
    choices.ReadsMessages = !choices.Hours && (sql.contains(QLatin1String("messages")) || detail.contains(QLatin1String("messages")));
    // Parameters are the template's variables with a blank value, skipping names that start with a
    // space and the ones the program writes itself.
    for (const reportengine::ReportVariable& variable : Report.reportTemplate().variables)
        if (!variable.name.startsWith(QLatin1Char(' ')) && !WrittenByTheProgram(variable.name) &&
            variable.value.trimmed().isEmpty())
            choices.Parameters << variable.name;
    return choices;
}

QString ReportFileNamed(const QString& ReportsFolder, const QString& Name) {
    // Every slash-separated part must be non-empty, not "." or "..", and free of backslashes, so
    // "a//b" and "../x" are refused and the name stays inside the reports folder.
    const QStringList parts = Name.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('\\')))
            wrongCommandLine(QStringLiteral("\"%1\" is not a report name; names are as the reports window shows them, "
                                            "e.g. \"Attendance/Hours Worked\".")
                                 .arg(Name));
    QString root = ReportsFolder;
    // The trailing separator is dropped so the root becomes a clean first element of the caption
    // list.
    if (root.endsWith(QLatin1Char('/'))) root.chop(1);
    const QString file = ReportFileOfCaptions(QStringList{root} + parts);
    // A well-formed name with no template file behind it is an AppError rather than a usage
    // problem.
    if (!QFileInfo(file).isFile())
        throw AppError(QStringLiteral("There is no report %1 in %2 (\"presenzo-dbtool reports\" lists them).").arg(Name, root));
    return file;
}

// The choices are refused before any lookup by name, so a wrong option fails without querying the
// employees or resources tables.
RunPlan PlanRun(TReportBinding& Binding, TDM& DM, const QString& File, const QString& Name, const RunChoices& Choices) {
    const QString sql = Binding.GetReportSQL(File);
    const TemplateChoices offered = ChoicesOf(Binding.frxReport1);
    refuseWhatTheReportDoesNotTake(offered, Choices, Name);
    RunPlan plan;
    plan.ReadsMessages = offered.ReadsMessages;
    // An hours report gets an empty plan. Because Dates, Employees, Resources and Sort are all
    // false for it, any such choice has already been refused.
    if (offered.Hours) return plan;
    const auto [from, to] = dateRange(Choices);
    // Employees are looked up before resources, and both go into one filter together with the date
    // range.
    const QList<TFilterEntry> entries = entriesNamed(DM, Choices.Employees, QStringLiteral("Employee")) +
                                        entriesNamed(DM, Choices.Resources, QStringLiteral("Resource"));
    plan.Filter = BuildReportFilter(sql, from, to, entries);
    // The sort is checked only when one is given, because checking it opens the report's query.
    if (!Choices.Sort.isEmpty()) plan.Sort = sortText(DM, sql, Choices.Sort);
    return plan;
}

QList<ReportListing> ListReports(const QString& ReportsFolder) {
    // The root without its trailing separator is passed as the first caption, so each listed path
    // starts from it.
    QString root = ReportsFolder;
    if (root.endsWith(QLatin1Char('/'))) root.chop(1);
    QList<ReportListing> list;
    listFolder(ScanReportFolder(ReportsFolder), QStringList{root}, list);
    return list;
}
