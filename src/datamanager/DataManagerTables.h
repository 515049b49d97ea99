#pragma once

#include <QList>
#include <QString>

class TStore;

// A look-up column of a table: its key names a row of the list table, shown by one column there.
struct TLookup {
    QString column;
    QString listTable;
    QString shownColumn;
};

// One entry of the data manager's table list.
struct TTableEntry {
    QString caption;
    QString table;
    QString checkBoxColumn;  // empty when the table has none
    QList<TLookup> lookups;  // in drop-down order
};

// The five entries, in the list's order: Employees, Messages, Resources, Time Audit, Users.
const QList<TTableEntry>& DataManagerTables();

// The caption of the entry at Index, "Query" when there is none.
QString CurrentTableCaption(int Index);

// Columns drawn as tick boxes wherever they appear, the "Query" included.
const QStringList& CheckBoxColumnNames();

// The sort after a click on the title of Column, given the sort now (a "name ASC/DESC" text):
// ascending unless the text begins with the column's name and holds no " DESC".
QString NextSortText(const QString& Current, const QString& Column);

// The names of a look-up's list table by key (id -> shown text). Throws DatabaseError.
QList<QPair<qint64, QString>> ReadLookupList(TStore& Store, const TLookup& Lookup);
