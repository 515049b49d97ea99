#include "reportengine/DataSource.h"

#include <QSqlRecord>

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
    for (int i = 0; i < fields.size(); ++i) m_index.insert(fields[i].toLower(), i);
}

void TableDataSource::addRow(const QVariantList& row) { m_rows.append(row); }

void TableDataSource::clear() {
    m_rows.clear();
    m_row = 0;
}

QVariant TableDataSource::value(const QString& field) const {
    if (eof()) return {};
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.constEnd()) return {};
    return m_rows[m_row].value(*it);
}

bool TableDataSource::hasField(const QString& field) const { return m_index.contains(field.toLower()); }

SqlQueryDataSource::SqlQueryDataSource(QSqlQuery* query) : m_query(query) {}

void SqlQueryDataSource::setQuery(QSqlQuery* query) {
    m_query = query;
    m_valid = false;
    m_index.clear();
}

QStringList SqlQueryDataSource::fieldNames() const {
    QStringList names;
    if (!m_query) return names;
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
    return names;
}

void SqlQueryDataSource::first() {
    m_index.clear();
    if (!m_query || !m_query->isActive()) {
        m_valid = false;
        return;
    }
    // A forward-only query cannot go back; running it again gives the same rows.
    if (m_query->isForwardOnly() && m_query->at() != QSql::BeforeFirstRow) m_query->exec();
    m_valid = m_query->isForwardOnly() ? m_query->next() : m_query->first();
}

void SqlQueryDataSource::next() {
    if (m_valid) m_valid = m_query->next();
}

bool SqlQueryDataSource::eof() const { return !m_valid; }

QVariant SqlQueryDataSource::value(const QString& field) const {
    if (!m_valid) return {};
    const QString key = field.toLower();
    auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) it = m_index.insert(key, m_query->record().indexOf(field));
    return *it < 0 ? QVariant() : m_query->value(*it);
}

bool SqlQueryDataSource::hasField(const QString& field) const {
    return m_query && m_query->record().indexOf(field) >= 0;
}

int SqlQueryDataSource::rowCount() const {
    if (!m_query || !m_query->isActive()) return 0;
    return m_query->size();
}

}  // namespace reportengine
