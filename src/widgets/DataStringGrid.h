#pragma once

#include <QTableView>

#include "widgets/DataStringGridModel.h"

// The editable string grid of the data manager's record view and of the import wizard: a view of
// a TDataStringGridModel that adds a row on Down or Tab at the end, sorts on a title click with
// an arrow on the sorted column, copies and pastes one row as tab-separated text through the
// clipboard and keeps its column widths in a settings file.
class TDataStringGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDataStringGrid(QWidget* Parent = nullptr);

    TDataStringGridModel& Grid() const { return *m_model; }

    // The grid's current cell in its own coordinates (fixed rows counted).
    int Row() const;
    int Col() const;
    void SetCurrentCell(int Col, int Row);

    // Titles that can be dragged to move their columns.
    void SetColumnsDraggable(bool Draggable);

    void CopyRow(int intRow);
    void PasteRow(int intRow);

    // Column widths under "ColWidth<c>" keys in the section named after objectName().
    void SaveColWidths(const QString& sIniFile) const;
    void LoadColWidths(const QString& sIniFile);

signals:
    void OnColWidthsChanged(TDataStringGrid* Sender);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void UpdateSortIndicator();
    void AddRowAtEndIfWanted(int Key);
    void MoveDraggedColumn(int From, int To);

    TDataStringGridModel* m_model;
};
