/*
 * Builds the record navigator toolbar and runs its buttons. Each action's object name is both its
 * key in m_actions and the string NavigatorClick dispatches on. NavigatorClick handles a click in
 * three stages: a before stage that saves or refuses when the record page holds unsaved values,
 * the action itself on the data set through the current row, and an after stage that redisplays
 * the record page. Whether the record page was active and modified is read once at the start and
 * steers the first two stages.
 */
#include <QAction>
#include <QApplication>
#include <QToolBar>

#include "data/QueryTableModel.h"
#include "data/fDM.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/fDataManager.h"
#include "util/Messages.h"
#include "widgets/DataStringGrid.h"

// The record navigator of the data manager (DBAdvNavigator1) and what the window adds before and
// after each of its actions.
namespace {
// Shows the busy pointer for as long as it lives.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

void TfrmDataManager::BuildNavigator() {
    DBAdvNavigator1 = new QToolBar(this);
    DBAdvNavigator1->setObjectName(QStringLiteral("DBAdvNavigator1"));
    const struct {
        const char* name;
        QString caption;
        QString hint;
    } buttons[] = {
        {"nbFirst", tr("First"), tr("First record")},    {"nbPrior", tr("Prior"), tr("Prior record")},
        {"nbNext", tr("Next"), tr("Next record")},       {"nbLast", tr("Last"), tr("Last record")},
        {"nbInsert", tr("Insert"), tr("Insert record")}, {"nbDelete", tr("Delete"), tr("Delete record")},
        {"nbEdit", tr("Edit"), tr("Edit record")},       {"nbPost", tr("Post"), tr("Post edit")},
        {"nbCancel", tr("Cancel"), tr("Cancel edit")},   {"nbRefresh", tr("Refresh"), tr("Refresh data")},
    };
    for (const auto& button : buttons) {
        const QString name = QString::fromLatin1(button.name);
        QAction* command = DBAdvNavigator1->addAction(button.caption);
        command->setObjectName(name);
        command->setToolTip(button.hint);
        command->setStatusTip(button.hint);
        connect(command, &QAction::triggered, this, [this, name] { NavigatorClick(name); });
        m_actions.insert(name, command);
    }
}

void TfrmDataManager::NavigatorClick(const QString& Name) {
    const bool onRecord = RecordPageActive();
    const bool modified = sgRecord->Grid().Modified;
    // Before the action.
    if (Name == QLatin1String("nbRefresh") && !(onRecord && modified) && !ResolveUnsavedRecord()) return;
    if (!onRecord && Name == QLatin1String("nbRefresh")) {
        const int row = CurrentRow();
        try {
            m_dm.RefreshDataset(*m_dataSet);
        } catch (const AppError& error) {
            ShowError(error.message());
        }
        // The row is clamped to the rows that remain: row 10 with 6 rows left lands on 5, and an
        // empty data set gives -1.
        SetCurrentRow(qMin(row, m_dataSet->rowCount() - 1));
        // Refresh from the grid page returns here, so the stage after the action does not run for
        // it.
        return;
    }
    if (onRecord && modified) {
        static const QStringList saveFirst{"nbFirst", "nbPrior", "nbNext", "nbLast", "nbPost"};
        // Moving or posting with unsaved record values saves them first, and the action stops if
        // the save fails.
        if (saveFirst.contains(Name) && !SaveRecordValues()) return;
        // Insert and refresh are refused outright while the record page holds unsaved values.
        if (Name == QLatin1String("nbInsert") || Name == QLatin1String("nbRefresh")) return;
    }
    if (onRecord && Name == QLatin1String("nbCancel")) ShowRecordValues();

    // The action itself.
    const int row = CurrentRow();
    if (Name == QLatin1String("nbFirst")) {
        SetCurrentRow(0);
    } else if (Name == QLatin1String("nbPrior")) {
        SetCurrentRow(row - 1);
    } else if (Name == QLatin1String("nbNext")) {
        // At the last row read, the next block is fetched first so that row + 1 exists.
        if (row + 1 >= m_dataSet->rowCount() && m_dataSet->canFetchMore()) m_dataSet->fetchMore();
        SetCurrentRow(row + 1);
    } else if (Name == QLatin1String("nbLast")) {
        // Last reads every remaining block, which can take long, so the busy pointer is shown
        // until the end of this branch.
        const BusyPointer busy;
        while (m_dataSet->canFetchMore()) m_dataSet->fetchMore();
        SetCurrentRow(m_dataSet->rowCount() - 1);
    } else if (Name == QLatin1String("nbInsert")) {
        // BeginInsert's return value is used as the row to make current.
        if (m_dataSet->IsEditable()) SetCurrentRow(m_dataSet->BeginInsert());
    } else if (Name == QLatin1String("nbDelete")) {
        if (row >= 0 && m_dataSet->IsEditable() && ConfirmMessage(tr("Delete record?"), mb::MB_OKCANCEL) == mb::IDOK) {
            try {
                m_dataSet->DeleteRows({row});
            } catch (const AppError& error) {
                ShowError(error.message());
            }
            SetCurrentRow(qMin(row, m_dataSet->rowCount() - 1));
        }
    } else if (Name == QLatin1String("nbEdit")) {
        if (!onRecord) DBGrid1->edit(DBGrid1->currentIndex());
    } else if (Name == QLatin1String("nbPost")) {
        // From the grid, Post commits what is pending. On the record page a modified record was
        // already saved above, so only a pending insert is committed here.
        if (!onRecord) CommitPending();
        if (onRecord && !modified && m_dataSet->HasPendingInsert()) CommitPending();
    } else if (Name == QLatin1String("nbCancel")) {
        DBGrid1->CancelEditor();
        if (m_dataSet->HasPendingInsert()) m_dataSet->CancelInsert();
    } else if (Name == QLatin1String("nbRefresh")) {
        try {
            m_dm.RefreshDataset(*m_dataSet);
        } catch (const AppError& error) {
            ShowError(error.message());
        }
        SetCurrentRow(qMin(row, m_dataSet->rowCount() - 1));
    }

    // After the action.
    static const QStringList showAfter{"nbFirst",  "nbPrior",  "nbNext",   "nbLast",
                                       "nbInsert", "nbDelete", "nbCancel", "nbRefresh"};
    // The record page is checked again here rather than using onRecord.
    if (RecordPageActive() && showAfter.contains(Name)) ShowRecordValues();
}
