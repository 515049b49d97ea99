/*
 * Adapts the program's two row sources to the report engine's walk of first, next, eof and value.
 * TQueryDataSource reads an open TQuery, resolving a field name to a column once per described
 * statement and converting date, time and yes/no values; TTempHoursDataSource walks the hours
 * table with a row counter and finds columns by name. TfrxDBDataset holds one of each, forwards
 * every call to whichever source SetDataSet bound last, and gives no rows while closed.
 */
#include "reports/ReportDataSources.h"

#include "data/DayCount.h"
#include "data/Query.h"
#include "data/TempHours.h"

void TQueryDataSource::SetQuery(TQuery* Query) {
    m_query = Query;
    // Forgetting the described statement makes the next Find describe the new query's columns,
    // even if its text shares storage and size with the old one.
    m_describedSql = nullptr;
}

void TQueryDataSource::Describe() const {
    const QString& sql = m_query->SQL();
    // The same string data, size and column count mean the column maps still fit, so repeated
    // value calls on one statement do not rebuild them.
    if (m_describedSql == sql.constData() && m_describedSize == sql.size() && m_describedCount == m_query->FieldCount())
        return;
    m_columns.clear();
    m_asAsked.clear();
    const int count = m_query->FieldCount();
    for (int i = 0; i < count; ++i) {
        const QString name = m_query->FieldName(i).toLower();
        // With two columns whose names differ only in letter case, the first column keeps the
        // name.
        if (!m_columns.contains(name)) m_columns.insert(name, Column{i, m_query->FieldKind(i)});
    }
    m_describedSql = sql.constData();
    m_describedSize = sql.size();
    m_describedCount = count;
}

const TQueryDataSource::Column* TQueryDataSource::Find(const QString& field) const {
    Describe();
    auto asked = m_asAsked.constFind(field);
    if (asked != m_asAsked.constEnd()) return &*asked;
    const auto it = m_columns.constFind(field.toLower());
    if (it == m_columns.constEnd()) return nullptr;
    // The hit is remembered under the name as asked, so later rows skip the lower-casing:
    // "Time_In" is lower-cased once and then found directly.
    return &*m_asAsked.insert(field, *it);
}

QStringList TQueryDataSource::fieldNames() const {
    return m_query && m_query->Active() ? m_query->FieldNames() : QStringList();
}

void TQueryDataSource::first() {
    if (!m_query || !m_query->Active()) return;
    // A new walk may follow a reopened query with other columns, so the maps are rebuilt on first
    // use.
    m_describedSql = nullptr;
    m_query->First();
}

void TQueryDataSource::next() {
    if (m_query && m_query->Active()) m_query->Next();
}

bool TQueryDataSource::eof() const { return !m_query || !m_query->Active() || m_query->Eof(); }

bool TQueryDataSource::hasField(const QString& field) const {
    return m_query && m_query->Active() && Find(field) != nullptr;
}

QVariant TQueryDataSource::value(const QString& field) const {
    if (eof()) return {};
    const Column* column = Find(field);
    return column ? ValueOf(*column) : QVariant();
}

QVariant TQueryDataSource::ValueOf(const Column& column) const {
    // A null column gives an invalid QVariant whatever its kind, so a null date never becomes a
    // default date.
    if (m_query->IsNull(column.index)) return {};
    switch (column.kind) {
        case ColumnKind::Date: return m_query->AsWallClock(column.index).date();
        case ColumnKind::Time: return m_query->AsWallClock(column.index).time();
        case ColumnKind::DateTime:
        case ColumnKind::TimeStamp: return m_query->AsWallClock(column.index);
        // Yes/no columns are read as integers; any non-zero value is true.
        case ColumnKind::Boolean: return m_query->AsInteger(column.index) != 0;
        default: return m_query->Value(column.index);
    }
}

QStringList TTempHoursDataSource::fieldNames() const { return TTempHours::FieldNames(); }

bool TTempHoursDataSource::eof() const { return !m_table || m_row >= m_table->rowCount(); }

int TTempHoursDataSource::rowCount() const { return m_table ? m_table->rowCount() : 0; }

bool TTempHoursDataSource::hasField(const QString& field) const {
    return TTempHours::FieldNames().contains(field, Qt::CaseInsensitive);
}

QVariant TTempHoursDataSource::value(const QString& field) const {
    if (eof()) return {};
    const QStringList names = TTempHours::FieldNames();
    int column = 0;
    while (column < names.size() && names[column].compare(field, Qt::CaseInsensitive) != 0) ++column;
    if (column == names.size()) return {};
    return m_table->data(m_table->index(m_row, column));
}

void TfrxDBDataset::SetDataSet(TQuery* Query) {
    m_query.SetQuery(Query);
    // Binding a query leaves m_hoursTable set, but HoursDataSet then gives null because m_bound
    // points at the query source.
    m_bound = &m_query;
}

void TfrxDBDataset::SetDataSet(const TTempHours* Table) {
    m_hoursTable = Table;
    m_hours.SetTable(Table);
    m_bound = &m_hours;
}

QStringList TfrxDBDataset::fieldNames() const { return m_bound ? m_bound->fieldNames() : QStringList(); }

void TfrxDBDataset::first() {
    if (m_open && m_bound) m_bound->first();
}

void TfrxDBDataset::next() {
    if (m_open && m_bound) m_bound->next();
}

// A closed link is at its end, so value gives nothing and rowCount 0; fieldNames and hasField
// still answer from the binding.
bool TfrxDBDataset::eof() const { return !m_open || !m_bound || m_bound->eof(); }

QVariant TfrxDBDataset::value(const QString& field) const { return eof() ? QVariant() : m_bound->value(field); }

bool TfrxDBDataset::hasField(const QString& field) const { return m_bound && m_bound->hasField(field); }

int TfrxDBDataset::rowCount() const { return m_open && m_bound ? m_bound->rowCount() : 0; }
