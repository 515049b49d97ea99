#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The in-memory table of hours per employee (the data module's cdsTempHours): filled by
// GetHoursWorked, read by the hours reports. Rows keep the order in which they were added.
class TTempHours : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int EmployeeNameSize = 25;

    struct Row {
        QString EmployeeName;
        std::optional<double> DayHoursWorked, WeekHoursWorked, MonthHoursWorked;
        std::optional<double> DayHoursAway, WeekHoursAway, MonthHoursAway;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // EmployeeName, DayHoursWorked, WeekHoursWorked, MonthHoursWorked, DayHoursAway,
    // WeekHoursAway, MonthHoursAway.
    static QStringList FieldNames();

    void Clear();
    // Adds a row; the name is cut to EmployeeNameSize characters, the hours-away fields stay empty.
    void AppendWorked(const QString& EmployeeName, double Day, double Week, double Month);
    const QList<Row>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
};
