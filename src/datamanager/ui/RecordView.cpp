/*
 * Shows one record of the data set on a two-column grid, with the field names in column 0 and the
 * values in column 1, one grid row per field. ShowFieldNames sizes the grid and must run before
 * ShowValues. ShowValues remembers in m_shown what it showed, and Save compares the grid against
 * m_shown to send only the fields that changed.
 */
#include "datamanager/ui/RecordView.h"

#include <QFontMetrics>

#include "data/QueryTableModel.h"
#include "datamanager/ColumnClashes.h"
#include "util/Messages.h"
#include "widgets/DataStringGrid.h"

// Each row's text is measured with the grid's font; a widest text of 120 pixels gives a width of
// 125, and an empty grid gives 5.
void TRecordView::FitColumnWidth(TDataStringGrid* Grid, int Column) {
    const QFontMetrics metrics(Grid->font());
    int widest = 0;
    for (int r = 0; r < Grid->Grid().RowCount(); ++r)
        widest = qMax(widest, metrics.horizontalAdvance(Grid->Grid().Cells(Column, r)));
    Grid->setColumnWidth(Column, widest + 5);
}

void TRecordView::ShowFieldNames() {
    TDataStringGridModel& record = m_grid.Grid();
    record.SetRowCount(m_data.columnCount());
    for (int c = 0; c < m_data.columnCount(); ++c) record.SetCells(0, c, m_data.ColumnName(c));
    FitColumnWidth(&m_grid, 0);
}

void TRecordView::ShowValues(int Row) {
    TDataStringGridModel& record = m_grid.Grid();
    m_shown.clear();
    // Stops at the smaller of the column count and the row count, so it never writes past the rows
    // that ShowFieldNames made.
    for (int c = 0; c < m_data.columnCount() && c < record.RowCount(); ++c) {
        m_shown.append(Row >= 0 ? m_data.Text(Row, c) : QString());
        record.SetCells(1, c, m_shown.last());
    }
    record.Modified = false;
    FitValueColumn();
}

void TRecordView::FitValueColumn() {
    // For example, a viewport of 400 with names 125 wide gives 275; a viewport of 100 gives the
    // floor of 20.
    m_grid.setColumnWidth(1, qMax(20, m_grid.viewport()->width() - m_grid.columnWidth(0)));
}

bool TRecordView::Save(int Row) {
    if (Row < 0) return true;
    TDataStringGridModel& record = m_grid.Grid();
    const bool pending = Row == m_data.PendingRow();
    QHash<int, QVariant> values;
    // Only fields whose text differs from m_shown are kept, by column: shown "A","B" and typed
    // "A","C" gives {1: "C"}.
    for (int c = 0; c < m_data.columnCount() && c < record.RowCount(); ++c)
        if (m_data.Kind(c) != ColumnKind::AutoIncrement && record.Cells(1, c) != m_shown.value(c))
            values.insert(c, record.Cells(1, c));
    try {
        if (pending) {
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                if (!m_data.setData(m_data.index(Row, it.key()), it.value())) return false;
            m_data.PostInsert();
        } else {
            try {
                m_data.WriteRow(Row, values);
            } catch (const RowChangedError& error) {
                const int answer = ConfirmMessage(
                    OverwriteQuestion(error.message(), error.Clashes(), tr("Save your values over theirs?")),
                    mb::MB_YESNO);
                if (answer != mb::IDYES) {
                    m_data.ReloadRow(Row);
                    ShowValues(Row);
                    return false;
                }
                // Yes: the same values are written again, this time with true.
                m_data.WriteRow(Row, values, true);
            }
        }
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        return false;
    }
    ShowValues(Row);
    return true;
}
