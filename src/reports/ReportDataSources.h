#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/ColumnKinds.h"
#include "reportengine/DataSource.h"

class TQuery;
class TTempHours;

// The rows of a query of the data module, as a report walks them. The query is not owned and is
// opened and closed by its user; a query that is not open gives no rows. Date, time and date-time
// columns arrive as QDate, QTime and QDateTime, yes/no columns as booleans, everything else as the
// store holds it.
class TQueryDataSource : public reportengine::DataSource {
public:
    explicit TQueryDataSource(TQuery* Query = nullptr) : m_query(Query) {}
    void SetQuery(TQuery* Query);
    TQuery* Query() const { return m_query; }

    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;

private:
    struct Column {
        int index = -1;
        ColumnKind kind = ColumnKind::Unknown;
    };
    void Describe() const;
    const Column* Find(const QString& field) const;
    QVariant ValueOf(const Column& column) const;

    TQuery* m_query;
    // The statement the columns were described for: a new text is a new string (checked with its
    // size and column count, and described again whenever the rows start over).
    mutable const QChar* m_describedSql = nullptr;
    mutable qsizetype m_describedSize = -1;
    mutable int m_describedCount = -1;
    mutable QHash<QString, Column> m_columns;  // by lower-cased name
    mutable QHash<QString, Column> m_asAsked;  // by the name as the report asks for it
};

// The rows of the hours-worked table (cdsTempHours), in the order they were added.
class TTempHoursDataSource : public reportengine::DataSource {
public:
    explicit TTempHoursDataSource(const TTempHours* Table = nullptr) : m_table(Table) {}
    void SetTable(const TTempHours* Table) { m_table = Table; }

    QStringList fieldNames() const override;
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int rowCount() const override;

private:
    const TTempHours* m_table;
    int m_row = 0;
};

// A report's named link to its data (frxDBDataset1, frxDBDataset2): bound either to a query or to
// the hours table. It never closes its source; a closed link gives no rows.
class TfrxDBDataset : public reportengine::DataSource {
public:
    explicit TfrxDBDataset(QString UserName) : m_userName(std::move(UserName)) {}
    const QString& UserName() const { return m_userName; }

    void SetDataSet(TQuery* Query);
    void SetDataSet(const TTempHours* Table);
    TQuery* QueryDataSet() const { return m_bound == &m_query ? m_query.Query() : nullptr; }
    const TTempHours* HoursDataSet() const { return m_bound == &m_hours ? m_hoursTable : nullptr; }

    void Open() { m_open = true; }
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int rowCount() const override;

private:
    QString m_userName;
    TQueryDataSource m_query;
    TTempHoursDataSource m_hours;
    const TTempHours* m_hoursTable = nullptr;
    reportengine::DataSource* m_bound = nullptr;
    bool m_open = true;
};
