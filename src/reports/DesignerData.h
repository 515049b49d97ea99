#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "reportengine/ReportTemplate.h"

class TDM;
class TReportBinding;

// What the report designer shows of the report's data and how it previews a template: the data
// sources with their fields, learnt by running each query for one row, and the template run on the
// database as it stands. Queries run read-only: a template's text never writes through here.

// One data source of the designer's data tree.
struct TDesignerDataSource {
    QString Name;        // "frxDBDataset1", "frxDBDataset2"
    QStringList Fields;  // in the query's column order
    QString Error;       // the store's error when the query was rejected
};

// The query text that reads one row of Sql, in Sql's own letter case: the first "select " (any case)
// becomes "select top 1 " unless the query already has a "select top ".
QString OneRowQuery(const QString& Sql);

// Runs the query for one row on the general query object, read-only, and returns its field names.
// Throws DatabaseError with the store's error.
QStringList ProbeQueryFields(TDM& dm, const QString& Sql);

// The template's data sources: frxDBDataset1 is the hours table for an hours report, the fields of
// its "SQL" (lower-cased as it runs, see MakeFieldProbeQuery) or, without one, those of the report
// query that is open; frxDBDataset2 the fields of "SubSQL" (none without it).
QList<TDesignerDataSource> DesignerDataSources(TReportBinding& Binding, const reportengine::ReportTemplate& Template);

// Loads the designed template into the engine and opens its data as a run would, so it can be
// prepared and previewed: the run variables (currency, dates), then `RunVariables` (the values the
// reports window wrote when it opened the designer), and the hours table or the queries. Without an
// "SQL" the report query that is open stays as it is. `NarrowedSql`, when given, runs instead of
// "SQL": the query as the reports window narrowed it by its dates, choices and sort. A rejected query
// is shown with ShowADOErrors.
void LoadDesignedReport(TReportBinding& Binding, const QByteArray& TemplateXml,
                        const QHash<QString, QString>& RunVariables, const QString& NarrowedSql = {});
