/*
 * Builds and splices the conditions a report query gets before it runs. BuildReportFilter picks a
 * date column and id columns from words in the lower-cased query, qualifies each id column with
 * the table prefix from the select list, and returns one condition; AddWhereCondition and
 * AddOrderBy then splice text at the first occurrence of a keyword. MakeFieldProbeQuery and
 * SplitSortText serve the reports window's field lists.
 */
#include "reports/ReportSql.h"

#include "util/Conversions.h"
#include "util/CsvFields.h"

namespace {

qsizetype find(const QString& text, const QString& keyword) { return text.indexOf(keyword, 0, Qt::CaseInsensitive); }

}  // namespace

// The date column a filter compares, chosen by the first rule the query matches.
QString DateColumnOf(const QString& Q) {
    // Words are matched case-sensitively anywhere in the text, so callers pass the lower-cased
    // query and "employees" also matches inside a longer name.
    const auto has = [&](const char* word) { return Q.contains(QLatin1String(word)); };
    // The order of the rules decides: a time_audit query with "*" compares time_in even when it
    // also names time_out.
    if (has("time_audit") && (has("*") || has("time_in"))) return QStringLiteral("time_in");
    if (has("time_audit") && has("time_out")) return QStringLiteral("time_out");
    if (has("employees")) return QStringLiteral("date_back");
    if (has("messages")) return QStringLiteral("time_sent");
    if (has("users") && has("last_in")) return QStringLiteral("last_in");
    if (has("users") && has("last_out")) return QStringLiteral("last_out");
    return {};
}

// The id column that a selected entry of the given category narrows, or empty.
QString IdColumnOf(const QString& Q, const QString& Category) {
    const auto has = [&](const char* word) { return Q.contains(QLatin1String(word)); };
    if (Category == QLatin1String("Employee")) {
        if (has("time_audit")) return QStringLiteral("employee_id");
        if (has("employees")) return QStringLiteral("employees.id");
        // A messages query that names employee_from_id filters the sender; any other messages
        // query filters the receiver.
        if (has("messages") && has("employee_from_id")) return QStringLiteral("employee_from_id");
        if (has("messages")) return QStringLiteral("employee_to_id");
    } else if (Category == QLatin1String("Resource")) {
        if (has("resources")) return QStringLiteral("resources.id");
    }
    return {};
}

QString AddWhereCondition(const QString& Query, const QString& Condition) {
    if (Condition.isEmpty()) return Query;
    const qsizetype where = find(Query, QStringLiteral("WHERE "));
    const qsizetype groupBy = find(Query, QStringLiteral("GROUP BY "));
    const qsizetype having = find(Query, QStringLiteral("HAVING "));
    const qsizetype orderBy = find(Query, QStringLiteral("ORDER BY "));
    if (where < 0 && groupBy < 0 && having < 0 && orderBy < 0) return Query + QStringLiteral(" WHERE ") + Condition;
    // The first existing clause in this fixed order wins, not the one earliest in the text.
    // Example: "SELECT * FROM t ORDER BY x" with "a=1" gives "SELECT * FROM t  WHERE a=1 ORDER BY
    // x".
    const qsizetype at = groupBy >= 0 ? groupBy : having >= 0 ? having : orderBy >= 0 ? orderBy : Query.size();
    const QString separator = where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
    return Query.left(at) + separator + Condition + QLatin1Char(' ') + Query.mid(at);
}

QString AddOrderBy(const QString& Query, const QString& SortText) {
    if (SortText.isEmpty()) return Query;
    const qsizetype orderBy = find(Query, QStringLiteral("ORDER BY "));
    if (orderBy < 0) return Query + QStringLiteral(" ORDER BY ") + SortText;
    if (Query.mid(orderBy).contains(SortText, Qt::CaseInsensitive)) return Query;
    // Example: "... ORDER BY name" with "date" gives "... ORDER BY name, date ".
    return Query + QStringLiteral(", ") + SortText + QLatin1Char(' ');
}

QString AddAndCondition(const QString& A, const QString& B) {
    if (A.isEmpty()) return B;
    if (B.isEmpty()) return A;
    return A + QStringLiteral(" AND ") + B;
}

QString ExtractSelectList(const QString& Query) {
    const qsizetype select = find(Query, QStringLiteral("SELECT "));
    if (select < 0) return {};
    QString list;
    // Starts after the seven characters of "SELECT " and stops one short of the end. Example:
    // "SELECT a, b FROM t" gives "a, b ".
    for (qsizetype i = select + 7; i < Query.size() - 1; ++i) {
        if (QStringView(Query).mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) break;
        list += Query[i];
    }
    return list;
}

QString FieldTableQualifier(const QString& Query, const QString& FieldName) {
    const QString list = ExtractSelectList(Query).toLower();
    const qsizetype dot = list.indexOf(QLatin1Char('.') + FieldName.toLower());
    if (dot < 0) return {};
    qsizetype stop = dot;
    while (stop >= 0 && list[stop] != QLatin1Char(' ') && list[stop] != QLatin1Char(',')) --stop;
    return list.mid(stop + 1, dot - stop);
}

QString BuildReportFilter(const QString& ReportSQL, const QDate& DateFrom, const QDate& DateTo,
                          const QList<TFilterEntry>& Selected) {
    const QString Q = ReportSQL.toLower();
    QString filter;
    const QString dateColumn = DateColumnOf(Q);
    if (!dateColumn.isEmpty()) {
        // Column and bounds are both written as yyyy-mm-dd, so comparing them as text orders them
        // as dates.
        const QString datePart = QStringLiteral("Format([%1],\"yyyy-mm-dd\") BETWEEN '%2' AND '%3'")
                                     .arg(dateColumn, DateToISO(DateFrom), DateToISO(DateTo));
        filter = AddAndCondition(QString(), datePart);
    }
    QString idPart;
    for (const TFilterEntry& entry : Selected) {
        // Root entries and entries without a parent are skipped; only entries under a category
        // carry ids.
        if (entry.ParentKind != TFilterEntry::Parent::Category) continue;
        const QString column = IdColumnOf(Q, entry.ParentCaption);
        if (column.isEmpty()) continue;
        // Example: employees 5 and 7 in a query with "time_audit.employee_id" give
        // "(time_audit.employee_id=5) OR (time_audit.employee_id=7)", wrapped in one more pair of
        // brackets below.
        const QString term = QStringLiteral("(%1%2=%3)").arg(FieldTableQualifier(Q, column), column).arg(entry.Id);
        if (!idPart.isEmpty()) idPart += QStringLiteral(" OR ");
        idPart += term;
    }
    if (!idPart.isEmpty()) filter = AddAndCondition(filter, QLatin1Char('(') + idPart + QLatin1Char(')'));
    return filter;
}

QString MakeFieldProbeQuery(const QString& ReportSQL) {
    // The search is case-sensitive on lower-case text; a query that already limits its rows is
    // left as it is.
    if (ReportSQL.contains(QLatin1String("select top "))) return ReportSQL;
    QString probe = ReportSQL;
    const qsizetype select = probe.indexOf(QLatin1String("select "));
    // Only the first "select " is replaced; a query without one comes back unchanged.
    if (select >= 0) probe.replace(select, 7, QStringLiteral("select top 1 "));
    return probe;
}

QStringList SplitSortText(const QString& SortText) {
    QStringList names;
    const int count = CountCSVFields(SortText, QLatin1Char(','));
    for (int i = 0; i < count; ++i) names << ExtractCSVField(SortText, QLatin1Char(','), i);
    return names;
}
