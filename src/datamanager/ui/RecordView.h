#pragma once

#include <QCoreApplication>
#include <QStringList>

class QueryTableModel;
class TDataStringGrid;

// The data manager's "Record" page: one record of the data set as rows of field name and value,
// and the writing back of what was typed there.
class TRecordView {
    Q_DECLARE_TR_FUNCTIONS(TRecordView)

public:
    TRecordView(QueryTableModel& Data, TDataStringGrid& Grid) : m_data(Data), m_grid(Grid) {}

    // Sets the column's width to its widest text plus 5 pixels.
    static void FitColumnWidth(TDataStringGrid* Grid, int Column);
    void ShowFieldNames();
    // The values of a record (none for -1); clears Modified.
    void ShowValues(int Row);
    void FitValueColumn();
    // Writes the values typed since the record was shown (never autoincrement ones), so that what
    // others changed in the other fields stays and a new record gets its defaults; then shows the
    // record as stored. When another user changed a field typed in as well, asks whether to save
    // over theirs, naming those fields. False (and a message shown) when the store refused them.
    bool Save(int Row);

private:
    QueryTableModel& m_data;
    TDataStringGrid& m_grid;
    QStringList m_shown;  // what the view showed before it was edited
};
