/*
 * Keeps the data manager's fixed table list in function-local statics, built on the first call and
 * returned by reference. Small helpers work around that list: a caption by list index, the names
 * of tick-box columns, the next sort text after a title click, and a look-up's id-to-text list
 * read from the store.
 */
#include "datamanager/DataManagerTables.h"

#include <QPair>
#include <QStringList>

#include "data/FieldText.h"
#include "data/Query.h"

const QList<TTableEntry>& DataManagerTables() {
    static const TLookup employeeTo{"employee_to_id", "employees", "employee_name"};
    static const TLookup employeeFrom{"employee_from_id", "employees", "employee_name"};
    // Each entry gives its caption, its table, its tick-box column (empty for none) and its
    // look-ups; Messages holds two look-ups into the same employees list.
    static const QList<TTableEntry> entries{
        {"Employees", "employees", "checked_in", {}},
        {"Messages", "messages", "message_read", {employeeTo, employeeFrom}},
        {"Resources", "resources", "checked_in", {{"manager_id", "employees", "employee_name"}}},
        {"Time Audit",
         "time_audit",
         {},
         {{"employee_id", "employees", "employee_name"},
          {"resource_id", "resources", "resource_name"},
          {"login_id", "users", "login_name"}}},
        {"Users", "users", {}, {}},
    };
    return entries;
}

QString CurrentTableCaption(int Index) {
    const QList<TTableEntry>& entries = DataManagerTables();
    // Any index outside the five entries, such as -1 or 5, gives "Query".
    return Index >= 0 && Index < entries.size() ? entries[Index].caption : QStringLiteral("Query");
}

const QStringList& CheckBoxColumnNames() {
    static const QStringList names{QStringLiteral("checked_in"), QStringLiteral("message_read")};
    return names;
}

QString NextSortText(const QString& Current, const QString& Column) {
    // With Column "name", the text "name ASC" gives "name DESC", while "name DESC" or an empty
    // text gives "name ASC".
    if (!Current.startsWith(Column) || Current.contains(QLatin1String(" DESC"))) return Column + QStringLiteral(" ASC");
    return Column + QStringLiteral(" DESC");
}

QList<QPair<qint64, QString>> ReadLookupList(TStore& Store, const TLookup& Lookup) {
    TQuery q(Store);
    // Ordered by the shown column so the list comes in the order of its texts; both names pass
    // through QuoteName before they enter the SQL.
    q.SetSQL(QStringLiteral("SELECT id, %1 FROM %2 ORDER BY %1")
                 .arg(QuoteName(Lookup.shownColumn), QuoteName(Lookup.listTable)));
    QList<QPair<qint64, QString>> list;
    for (q.Open(); !q.Eof(); q.Next()) list.append({q.AsInteger(0), q.AsString(1)});
    q.Close();
    return list;
}
