/*
 * A Qt table model over an in-memory list of per-employee hour rows, which views read through
 * rowCount, columnCount, data and headerData. AppendWorked and Clear change the list inside the
 * matching begin/end notifications, so attached views stay in step with it.
 */
#include "data/TempHours.h"

QStringList TTempHours::FieldNames() {
    return {"EmployeeName", "DayHoursWorked", "WeekHoursWorked", "MonthHoursWorked",
            "DayHoursAway", "WeekHoursAway",  "MonthHoursAway"};
}

void TTempHours::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TTempHours::AppendWorked(const QString& EmployeeName, double Day, double Week, double Month) {
    // The new row's first and last index are both the current size: with 3 rows held, row 3 is
    // announced and then appended.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    Row row;
    row.EmployeeName = EmployeeName.left(EmployeeNameSize);
    row.DayHoursWorked = Day;
    row.WeekHoursWorked = Week;
    row.MonthHoursWorked = Month;
    m_rows.append(row);
    endInsertRows();
}

int TTempHours::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TTempHours::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant TTempHours::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& row = m_rows[index.row()];
    if (index.column() == 0) return row.EmployeeName;
    // The order matches FieldNames after EmployeeName. For example, column 4 reads index 3, which
    // is DayHoursAway.
    const std::optional<double> values[] = {row.DayHoursWorked, row.WeekHoursWorked, row.MonthHoursWorked,
                                            row.DayHoursAway,   row.WeekHoursAway,   row.MonthHoursAway};
    const std::optional<double>& value = values[index.column() - 1];
    // An empty optional gives an invalid QVariant, so the cell shows blank rather than 0. Rows
    // from AppendWorked therefore show blanks in columns 4 to 6.
    return value ? QVariant(*value) : QVariant();
}

QVariant TTempHours::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headers are given, one per FieldNames entry.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7) return {};
    return FieldNames().at(section);
}
