/*
 * Finds fields by name in any letter case. The base check scans fieldNames, while TableDataSource
 * keeps its rows in memory with a lower-cased index from name to column.
 */
#include "reportengine/DataSource.h"

namespace reportengine {

bool DataSource::hasField(const QString& field) const {
    for (const auto& f : fieldNames())
        if (f.compare(field, Qt::CaseInsensitive) == 0) return true;
    return false;
}

TableDataSource::TableDataSource(QStringList fields) { setFields(fields); }

void TableDataSource::setFields(const QStringList& fields) {
    m_fields = fields;
    m_index.clear();
    // With duplicate names, the later column wins.
    for (int i = 0; i < fields.size(); ++i) m_index.insert(fields[i].toLower(), i);
}

void TableDataSource::addRow(const QVariantList& row) { m_rows.append(row); }

void TableDataSource::clear() {
    m_rows.clear();
    // The fields stay, and the cursor goes back to the first row.
    m_row = 0;
}

QVariant TableDataSource::value(const QString& field) const {
    if (eof()) return {};
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.constEnd()) return {};
    // A row shorter than the field list gives an empty value.
    return m_rows[m_row].value(*it);
}

bool TableDataSource::hasField(const QString& field) const { return m_index.contains(field.toLower()); }

}  // namespace reportengine
