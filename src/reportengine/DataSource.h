#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace reportengine {

// What a data band walks: rows with named fields. Field names are matched without regard to case.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(const QString& field) const = 0;
    virtual bool hasField(const QString& field) const;
    // The number of rows when it is known without walking them, else -1; used for progress.
    virtual int rowCount() const { return -1; }
};

// Rows held in memory; the program's own tables and the tests use it.
class TableDataSource : public DataSource {
public:
    explicit TableDataSource(QStringList fields = {});
    void setFields(const QStringList& fields);
    void addRow(const QVariantList& row);
    void clear();

    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int rowCount() const override { return int(m_rows.size()); }

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
};

}  // namespace reportengine
