/*
 * Drives Find, Replace and Replace All over the grid's model. The grid's current cell doubles as
 * the search cursor: SearchFrom moves it to each match, and the next search starts from it.
 * bFindNext tells FindNext whether a search has already run since a dialog was opened, so a
 * repeated Find starts one row past the current one instead of matching the same row again.
 * Replace All works in the store itself, then rereads the table.
 */
#include "datamanager/ui/DataManagerSearch.h"

#include <QLocale>

#include "data/QueryTableModel.h"
#include "data/fDM.h"
#include "datamanager/RecordOperations.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/FindReplaceDialog.h"
#include "util/Messages.h"

TDataManagerSearch::TDataManagerSearch(TDM& DM, TDataGrid& Grid, QWidget* Owner)
    : QObject(Owner),
      m_dm(DM),
      m_grid(Grid),
      m_find(new TFindReplaceDialog(false, Owner)),
      m_replace(new TFindReplaceDialog(true, Owner)) {
    for (TFindReplaceDialog* dialog : {m_find, m_replace})
        connect(dialog, &TFindReplaceDialog::FindNext, this, [this, dialog] { FindNext(dialog); });
    connect(m_replace, &TFindReplaceDialog::ReplaceOne, this, [this] { ReplaceOne(m_replace); });
    connect(m_replace, &TFindReplaceDialog::ReplaceAll, this, [this] { ReplaceAll(m_replace); });
}

namespace {
// With no current cell the column is -1, so the first column is searched.
int SelectedColumnOf(const QModelIndex& Current) { return qMax(0, Current.column()); }
}  // namespace

QueryTableModel& TDataManagerSearch::Data() const { return *m_grid.DataModel(); }

int TDataManagerSearch::SelectedColumn() const { return SelectedColumnOf(m_grid.currentIndex()); }

void TDataManagerSearch::ShowFind() {
    // Cleared so that the first Find after opening starts on the current row itself.
    bFindNext = false;
    if (!Data().IsOpen()) {
        ShowMessageBox(tr("There is no table to search: choose one in the list."), mb::MB_ICONWARNING);
        return;
    }
    m_find->show();
    m_find->raise();
}

void TDataManagerSearch::ShowReplace() {
    bFindNext = false;
    m_replace->show();
    m_replace->raise();
}

void TDataManagerSearch::CloseDialogs() {
    m_find->close();
    m_replace->close();
}

bool TDataManagerSearch::RefuseEmptyFindText(const TFindReplaceDialog* Dialog) const {
    if (!Dialog->FindText().isEmpty()) return false;
    ShowMessageBox(tr("Type the text to find."), mb::MB_ICONWARNING);
    return true;
}

// Searches the grid's selected column from Row on, reading further blocks when searching down.
bool TDataManagerSearch::SearchFrom(int Row, bool Down, const QString& Find, bool MatchCase) {
    QueryTableModel& data = Data();
    const int column = SelectedColumn();
    // Without MatchCase, both the needle and each cell are upper-cased with the current locale
    // before comparing.
    const QString needle = MatchCase ? Find : QLocale().toUpper(Find);
    for (int r = Row; r >= 0;) {
        // Searching down past the rows read fetches a block and retests the same r. For example,
        // with 100 rows read and r at 100, the check repeats once 150 rows are in. Searching up
        // ends once r drops below 0.
        if (r >= data.rowCount()) {
            if (!Down || !data.canFetchMore()) return false;
            data.fetchMore();
            continue;
        }
        const QString text = data.Text(r, column);
        if ((MatchCase ? text : QLocale().toUpper(text)).contains(needle)) {
            m_grid.setCurrentIndex(data.index(r, column));
            m_grid.scrollTo(data.index(r, column));
            return true;
        }
        r += Down ? 1 : -1;
    }
    return false;
}

void TDataManagerSearch::FindNext(TFindReplaceDialog* Dialog) {
    if (!Data().IsOpen() || RefuseEmptyFindText(Dialog)) return;
    const QModelIndex bookmark = m_grid.currentIndex();
    int start = bookmark.isValid() ? bookmark.row() : 0;
    // From current row 4, a repeated search down starts at row 5. A repeated search up from row 0
    // starts at -1 and finds nothing.
    if (bFindNext) start += Dialog->SearchDown() ? 1 : -1;
    if (!SearchFrom(start, Dialog->SearchDown(), Dialog->FindText(), Dialog->MatchCase())) {
        ShowMessageBox(tr("No matches found."), mb::MB_ICONINFORMATION);
        if (bookmark.isValid()) m_grid.setCurrentIndex(bookmark);
    }
    // Set even after a miss, so the next Find steps off the current row.
    bFindNext = true;
}

void TDataManagerSearch::ReplaceOne(TFindReplaceDialog* Dialog) {
    QueryTableModel& data = Data();
    if (!data.IsOpen() || !data.IsTable()) {
        ShowMessageBox(tr("Replace works on a table: choose one in the list."), mb::MB_ICONWARNING);
        return;
    }
    if (RefuseEmptyFindText(Dialog)) return;
    const QModelIndex bookmark = m_grid.currentIndex();
    bFindNext = false;
    // Unlike FindNext, this starts on the current row without stepping, so the cell just found by
    // Find is the one replaced.
    const int start = bookmark.isValid() ? bookmark.row() : 0;
    if (!SearchFrom(start, Dialog->SearchDown(), Dialog->FindText(), Dialog->MatchCase())) {
        ShowMessageBox(tr("No matches found."), mb::MB_ICONINFORMATION);
        if (bookmark.isValid()) m_grid.setCurrentIndex(bookmark);
        return;
    }
    bFindNext = true;
    const QModelIndex found = m_grid.currentIndex();
    QString value = data.Text(found.row(), found.column());
    const Qt::CaseSensitivity letterCase = Dialog->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype at = value.indexOf(Dialog->FindText(), 0, letterCase);
    // Only the first occurrence in the cell is replaced: "a-a" with "a" replaced by "b" becomes
    // "b-a". If indexOf finds nothing, the value is written back unchanged.
    if (at >= 0) value.replace(at, Dialog->FindText().size(), Dialog->ReplaceText());
    try {
        data.WriteRow(found.row(), {{found.column(), value}});
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        if (bookmark.isValid()) m_grid.setCurrentIndex(bookmark);
    }
}

void TDataManagerSearch::ReplaceAll(TFindReplaceDialog* Dialog) {
    QueryTableModel& data = Data();
    if (!data.IsOpen() || !data.IsTable()) {
        ShowMessageBox(tr("Replace works on a table: choose one in the list."), mb::MB_ICONWARNING);
        return;
    }
    if (RefuseEmptyFindText(Dialog)) return;
    const int column = SelectedColumn();
    const QString name = data.ColumnName(column);
    if (!IsReplaceableKind(data.Kind(column))) {
        ShowMessageBox(tr("Replace All changes text columns only; %1 does not hold text.").arg(name),
                       mb::MB_ICONWARNING);
        return;
    }
    const Qt::CaseSensitivity letterCase = Dialog->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int changed = 0;
    try {
        // The count comes from the store, so it covers rows not yet fetched into the grid.
        const int rows = CountReplaceRows(m_dm.Store(), data.TableName(), name, Dialog->FindText(), letterCase);
        bFindNext = rows > 0;
        if (rows == 0) {
            ShowMessageBox(tr("No matches found."), mb::MB_ICONINFORMATION);
            return;
        }
        const QString question = tr("%n record(s) of %1 hold \"%2\" in %3. Replace it in all of them?", nullptr, rows)
                                     .arg(data.TableName(), Dialog->FindText(), name);
        if (ConfirmMessage(question, mb::MB_YESNO) != mb::IDYES) return;
        // The global qualifier calls the free ReplaceAll function rather than this member.
        changed = ::ReplaceAll(m_dm, data.TableName(), name, Dialog->FindText(), Dialog->ReplaceText(), letterCase);
    } catch (const DatabaseError& error) {
        ShowADOErrors(error.errors());
        return;
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        return;
    }
    // The grid is reread so it shows the values changed in the store.
    Refresh();
    ShowMessageBox(tr("%n record(s) changed.", nullptr, changed), mb::MB_ICONINFORMATION);
}

// Reads the table again, keeping the current cell.
void TDataManagerSearch::Refresh() {
    const QModelIndex current = m_grid.currentIndex();
    try {
        m_dm.RefreshDataset(Data());
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    }
    // The old row is clamped into the new row count: row 30 with 20 rows becomes 19, and no
    // current cell becomes row 0. An empty table gives -1, and then nothing is selected.
    const int row = qMin(qMax(0, current.row()), Data().rowCount() - 1);
    if (row >= 0) m_grid.setCurrentIndex(Data().index(row, SelectedColumnOf(current)));
}
