#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The text operations that narrow a report's stored query before it runs. None of them parses SQL:
// a keyword is found by a case-insensitive search for its first occurrence anywhere in the text
// (inside strings, comments and sub-queries too) and text is spliced in where it was found. The
// conditions they write are in the program's SQL dialect (Format([col],"yyyy-mm-dd"), brackets).

// Puts Condition into Query: before "GROUP BY ", else "HAVING ", else "ORDER BY ", else at the end;
// joined with " AND " when the query has a "WHERE " anywhere, else with " WHERE ". An empty
// condition leaves the query as it is.
QString AddWhereCondition(const QString& Query, const QString& Condition);

// Appends the sort text: " ORDER BY " + SortText when the query has no "ORDER BY ", nothing when the
// sort text already occurs after it, else ", " + SortText + " " at the very end.
QString AddOrderBy(const QString& Query, const QString& SortText);

// A + " AND " + B, or whichever of the two is not empty.
QString AddAndCondition(const QString& A, const QString& B);

// The text between the first "SELECT " and the next "FROM" (also inside a longer word), in the
// query's own letter case; the query's last character is never part of it.
QString ExtractSelectList(const QString& Query);

// The prefix before "." + FieldName in the select list, up to the preceding blank or comma, in
// lower case and ending with the dot ("time_audit."); empty when the field is not qualified there.
QString FieldTableQualifier(const QString& Query, const QString& FieldName);

// One selected entry of the reports window's filter tree.
struct TFilterEntry {
    enum class Parent { None, Root, Category };
    Parent ParentKind = Parent::Category;
    QString ParentCaption;  // "Employee" or "Resource" for Parent::Category
    qint64 Id = 0;
};

// The condition for a report query (lower-cased) from the date range and the selected entries, in
// the order they were selected: a date part on the query's date column, and the ids of the chosen
// employees or resources joined with " OR ". Empty when neither applies.
QString BuildReportFilter(const QString& ReportSQL, const QDate& DateFrom, const QDate& DateTo,
                          const QList<TFilterEntry>& Selected);

// The date column the filter of a report query (lower-cased) compares, empty when it has none.
QString DateColumnOf(const QString& ReportSQL);

// The id column an entry of Category ("Employee" or "Resource") narrows in a report query
// (lower-cased), empty when the query cannot be narrowed so.
QString IdColumnOf(const QString& ReportSQL, const QString& Category);

// The report query limited to one row, to learn its field names: the first "select " becomes
// "select top 1 " unless the query already has a "select top ".
QString MakeFieldProbeQuery(const QString& ReportSQL);

// The field names of a sort text: split at commas outside double quotes, a pair of surrounding
// quotes removed (two quotes inside stand for one), blanks at either end trimmed.
QStringList SplitSortText(const QString& SortText);
