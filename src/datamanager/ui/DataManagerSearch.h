#pragma once

#include <QObject>
#include <QString>

class QueryTableModel;
class TDM;
class TDataGrid;
class TFindReplaceDialog;
class QWidget;

// Find and replace in the data manager's grid: the find dialog and the replace dialog, the search
// down or up the selected column, one replace in the found record, and Replace All over a text
// column of the whole table after saying how many rows it will change.
class TDataManagerSearch : public QObject {
    Q_OBJECT

public:
    TDataManagerSearch(TDM& DM, TDataGrid& Grid, QWidget* Owner);

    // "&Find" and "&Replace": a new search, with the dialog shown.
    void ShowFind();
    void ShowReplace();
    void CloseDialogs();

    void FindNext(TFindReplaceDialog* Dialog);
    void ReplaceOne(TFindReplaceDialog* Dialog);
    void ReplaceAll(TFindReplaceDialog* Dialog);

    TFindReplaceDialog* FindDialog() const { return m_find; }
    TFindReplaceDialog* ReplaceDialog() const { return m_replace; }
    // A search ran since the dialog was shown: the next starts one record on.
    bool bFindNext = false;

private:
    QueryTableModel& Data() const;
    int SelectedColumn() const;
    bool RefuseEmptyFindText(const TFindReplaceDialog* Dialog) const;
    bool SearchFrom(int Row, bool Down, const QString& Find, bool MatchCase);
    void Refresh();

    TDM& m_dm;
    TDataGrid& m_grid;
    TFindReplaceDialog* m_find;
    TFindReplaceDialog* m_replace;
};
