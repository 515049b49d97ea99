/*
 * Feeds the report designer. DesignerDataSources reads a template's stored SQL and SubSQL
 * variables and probes each with a one-row query on the general query object to list its fields.
 * LoadDesignedReport loads the template into the binding's engine, writes its variables, and opens
 * either the hours table or the two report queries. Every query opens through OpenReportQuery, so
 * it runs read-only. A probe's failure is kept in the entry's Error, while a failure opening the
 * real queries is shown to the user.
 */
#include "reports/DesignerData.h"

#include "data/DataFns.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "reports/ReportBinding.h"
#include "reports/ReportSql.h"
#include "util/Messages.h"

namespace {

QString StoredVariable(const reportengine::ReportTemplate& Template, const QString& Name) {
    const reportengine::ReportVariable* v = Template.findVariable(Name);
    // An absent variable reads as an empty text, which the callers treat as having no query.
    return v ? v->value : QString();
}

TDesignerDataSource Probe(TDM& dm, const QString& Name, const QString& Sql) {
    TDesignerDataSource source{Name, {}, {}};
    try {
        source.Fields = ProbeQueryFields(dm, Sql);
    } catch (const DatabaseError& e) {
        // The fields stay empty. Only DatabaseError is caught; any other exception reaches the
        // caller.
        source.Error = e.message();
    }
    return source;
}

void OpenOrShow(TDM& dm, TQuery& Query, const QString& Sql) {
    Query.Close();
    Query.SetSQL(Sql);
    try {
        OpenReportQuery(dm, Query);
    } catch (const DatabaseError& e) {
        Query.Close();
        ShowADOErrors(e.errors());
    }
}

}  // namespace

QString OneRowQuery(const QString& Sql) {
    if (Sql.contains(QLatin1String("select top "), Qt::CaseInsensitive)) return Sql;
    QString probe = Sql;
    const qsizetype select = probe.indexOf(QLatin1String("select "), 0, Qt::CaseInsensitive);
    // The matched word keeps its own case and the new text goes after it: "SELECT name FROM t"
    // becomes "SELECT top 1 name FROM t".
    if (select >= 0) probe.replace(select, 7, probe.mid(select, 7) + QStringLiteral("top 1 "));
    return probe;
}

QStringList ProbeQueryFields(TDM& dm, const QString& Sql) {
    TQuery& query = dm.qry1;
    query.Close();
    query.SetSQL(Sql);
    try {
        OpenReportQuery(dm, query);
    } catch (...) {
        query.Close();
        throw;
    }
    const QStringList fields = query.FieldNames();
    query.Close();
    return fields;
}

QList<TDesignerDataSource> DesignerDataSources(TReportBinding& Binding, const reportengine::ReportTemplate& Template) {
    TDM& dm = Binding.DM();
    TDesignerDataSource master{QStringLiteral("frxDBDataset1"), {}, {}};
    const QString sql = StoredVariable(Template, QStringLiteral("SQL"));
    // The order of precedence is the hours flag, then the stored SQL, then whatever report query
    // is already open. With none of them, the master entry has no fields.
    if (StoredTextIsTrue(StoredVariable(Template, QStringLiteral("Hours"))))
        master.Fields = TTempHours::FieldNames();
    else if (!sql.trimmed().isEmpty())
        master = Probe(dm, master.Name, MakeFieldProbeQuery(sql.toLower()));
    else if (dm.qryReport.Active())
        master.Fields = dm.qryReport.FieldNames();
    TDesignerDataSource detail{QStringLiteral("frxDBDataset2"), {}, {}};
    const QString subSql = StoredVariable(Template, QStringLiteral("SubSQL"));
    // SubSQL keeps its letter case here. frxDBDataset2 is always returned, with no fields when
    // there is no SubSQL.
    if (!subSql.trimmed().isEmpty()) detail = Probe(dm, detail.Name, OneRowQuery(subSql));
    return {master, detail};
}

void LoadDesignedReport(TReportBinding& Binding, const QByteArray& TemplateXml,
                        const QHash<QString, QString>& RunVariables, const QString& NarrowedSql) {
    using reportengine::quotedVariableValue;
    reportengine::Report& report = Binding.frxReport1;
    TDM& dm = Binding.DM();
    report.setLocale(QLocale());
    report.loadFromXml(TemplateXml);
    const QDateTime now = platform::Now();
    report.setVariable(QStringLiteral("varCurrencyStr"), quotedVariableValue(QLocale().currencySymbol()));
    report.setVariable(QStringLiteral("varSystemDate"), quotedVariableValue(ShortDateText(now.date())));
    report.setVariable(QStringLiteral("varDateTime"), quotedVariableValue(DateTimeText(now)));
    // These are written after the run variables, so an entry with the same name wins. Values go in
    // as given, without quoting. An entry named SQL or SubSQL also changes which query is read
    // below.
    for (auto it = RunVariables.cbegin(); it != RunVariables.cend(); ++it) report.setVariable(it.key(), it.value());
    Binding.frxDBDataset1.Open();
    if (Binding.IsHoursReport()) {
        Binding.frxDBDataset1.SetDataSet(&dm.cdsTempHours);
        GetHoursWorked(dm);
        return;
    }
    Binding.frxDBDataset1.SetDataSet(&dm.qryReport);
    Binding.frxDBDataset2.SetDataSet(&dm.qrySubReport);
    const QString sql = report.variableText(QStringLiteral("SQL")).toString();
    if (!NarrowedSql.isEmpty())
        OpenOrShow(dm, dm.qryReport, NarrowedSql);
    else if (!sql.trimmed().isEmpty())
        OpenOrShow(dm, dm.qryReport, sql.toLower());
    const QString subSql = report.variableText(QStringLiteral("SubSQL")).toString();
    if (!subSql.trimmed().isEmpty())
        OpenOrShow(dm, dm.qrySubReport, subSql);
    else
        dm.qrySubReport.Close();
}
