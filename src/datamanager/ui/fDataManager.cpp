/*
 * The data manager dialog has a ribbon of commands, a list of tables and a tab widget with three
 * pages: a grid of the open data set (List), a hidden page and a one-record view (Record). A list
 * entry opens its table into the shared QueryTableModel; with no entry, the model loads the SQL
 * held by qryDataManager. Moving to another entry, sorting, closing or opening an SQL file first
 * passes through ResolveUnsavedRecord. At construction the model gets a conflict question, an
 * error slot and a write companion that passes a row's key and values to the presence and interval
 * checks. The record page goes through TRecordView and find/replace through TDataManagerSearch.
 * The last table and page are read from TConfig on the first show and stored back on close.
 */
#include "datamanager/ui/fDataManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/Backup.h"
#include "data/Maintenance.h"
#include "data/QueryTableModel.h"
#include "data/Restore.h"
#include "data/fDM.h"
#include "datamanager/ColumnClashes.h"
#include "datamanager/DataManagerTables.h"
#include "datamanager/IntervalEdits.h"
#include "datamanager/PresenceEdits.h"
#include "datamanager/RecordOperations.h"
#include "datamanager/RepairSummary.h"
#include "datamanager/SqlFiles.h"
#include "datamanager/ui/BackupRunner.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/DataManagerSearch.h"
#include "datamanager/ui/RecordView.h"
#include "datamanager/ui/fImportCSVADO.h"
#include "platform/DefaultPrograms.h"
#include "platform/Services.h"
#include "settings/Config.h"
#include "util/Files.h"
#include "util/Help.h"
#include "util/Launch.h"
#include "util/Messages.h"
#include "util/TextFiles.h"
#include "widgets/DataStringGrid.h"
#include "widgets/Icons.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"

namespace {
// Page indexes of pcDataView in the order BuildBody adds them: List 0, the hidden page 1, Record
// 2.
constexpr int ListPage = 0;
constexpr int RecordPage = 2;

// Shows the busy pointer for as long as it lives.
struct BusyPointer {
    // The wait cursor is restored when the scope ends, including when an exception leaves it.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

TfrmDataManager::TfrmDataManager(TConfig& Config, TDM& DM, QWidget* Parent)
    : QDialog(Parent), m_config(Config), m_dm(DM), m_dataSet(new QueryTableModel(DM.Store(), this)) {
    setObjectName(QStringLiteral("frmDataManager"));
    SetHelpTopic(this, HelpTopic::DataManager);
    setWindowTitle(tr("Data Manager"));
    m_dataSet->SetCheckBoxColumnNames(CheckBoxColumnNames());
    // Runs when the model meets a changed row: Yes maps to Overwrite and No to Reload; Cancel or
    // any other answer maps to Cancel.
    m_dataSet->SetConflictHandler([](int, const RowChangedError& Error) {
        const int answer = ConfirmMessage(
            OverwriteQuestion(tr("This record was changed by another user after it was shown."), Error.Clashes(),
                              tr("Yes: save your value over theirs.\r\nNo: show their values.\r\nCancel: leave the "
                                 "record as it is.")),
            mb::MB_YESNOCANCEL);
        if (answer == mb::IDYES) return QueryTableModel::ConflictAnswer::Overwrite;
        if (answer == mb::IDNO) return QueryTableModel::ConflictAnswer::Reload;
        return QueryTableModel::ConflictAnswer::Cancel;
    });
    // Failures reported by the model are shown as warning boxes.
    connect(m_dataSet, &QueryTableModel::Failed, this, &TfrmDataManager::ShowError);
    m_dataSet->SetWriteCompanion([this](const QVariant& Key, const QVariantHash& Before, const QVariantHash& Written) {
        // Both checks read the table name at the time of the write, so they follow whichever table
        // is open.
        ApplyPresenceEdit(m_dm, m_dataSet->TableName(), Key, Before, Written);
        CheckIntervalEdit(m_dm, m_dataSet->TableName(), Key, Written);
    });

    BuildRibbon();
    BuildNavigator();
    // These three must run before the layout below adds their widgets.
    BuildBody();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ribbon);
    layout->addWidget(DBAdvNavigator1);
    auto* body = new QHBoxLayout;
    auto* tables = new QVBoxLayout;
    tables->addWidget(lblTables);
    tables->addWidget(lbTables);
    body->addLayout(tables);
    body->addWidget(pcDataView, 1);
    layout->addLayout(body, 1);
    // The height is 426 plus the ribbon's own height; a 120-pixel ribbon gives 808 x 546.
    resize(808, 426 + ribbon->sizeHint().height());

    // Built after BuildBody because it needs DBGrid1; FindDialog1 and ReplaceDialog1 then point at
    // the search object's two dialogs.
    m_search = new TDataManagerSearch(DM, *DBGrid1, this);
    FindDialog1 = m_search->FindDialog();
    ReplaceDialog1 = m_search->ReplaceDialog();
}

TfrmDataManager::~TfrmDataManager() = default;

QAction* TfrmDataManager::AddCommand(QWidget* Group, const QString& Name, const QString& Caption, const QString& Hint,
                                     const char* Icon, void (TfrmDataManager::*Handler)()) {
    auto* command = new QAction(presenzoIcon(QString::fromLatin1(Icon)), Caption, this);
    command->setObjectName(Name);
    command->setToolTip(Hint);
    command->setStatusTip(Hint);
    // A command with no handler is still added, but disabled.
    if (Handler)
        connect(command, &QAction::triggered, this, Handler);
    else
        command->setEnabled(false);
    m_actions.insert(Name, command);
    // Only a RibbonGroup shows the action; for any other widget the action is only registered.
    if (auto* group = qobject_cast<RibbonGroup*>(Group)) group->addAction(command);
    return command;
}

// Looks up an action by the object name it was given in AddCommand; an unknown name gives null.
QAction* TfrmDataManager::action(const QString& Name) const { return m_actions.value(Name); }

void TfrmDataManager::BuildRibbon() {
    ribbon = new Ribbon(this);
    ribbon->setObjectName(QStringLiteral("AdvToolBarPager1"));
    RibbonTab* file = ribbon->addTab(QStringLiteral("tabFile"), tr("File"));
    RibbonGroup* csv = file->addGroup(QStringLiteral("grpCSV"), tr("CSV"));
    AddCommand(csv, "btnImportCSV", tr("&Import CSV"), tr("Import CSV file into table"), "folder-open",
               &TfrmDataManager::btnImportCSVClick);
    AddCommand(csv, "btnExportCSV", tr("&Export CSV"), tr("Export table to CSV"), "save-html",
               &TfrmDataManager::btnExportCSVClick);
    chkCsvTitles = new QCheckBox(tr("&Title row"), this);
    chkCsvTitles->setObjectName(QStringLiteral("chkCsvTitles"));
    chkCsvTitles->setChecked(true);
    // Not a command: btnExportCSVClick reads the box's state when it exports.
    csv->addLabeledWidget(QString(), chkCsvTitles, tr("Export CSV writes the column names as the first row"));
    RibbonGroup* sql = file->addGroup(QStringLiteral("grpSQL"), tr("SQL"));
    AddCommand(sql, "btnNewSQL", tr("&New SQL File"), tr("Create new SQL text file"), "new-report",
               &TfrmDataManager::btnNewSQLClick);
    AddCommand(sql, "btnEditSQL", tr("&Edit SQL File"), tr("Edit a SQL text file"), "edit-report",
               &TfrmDataManager::btnEditSQLClick);
    AddCommand(sql, "btnOpenSQL", tr("&Open SQL File"), tr("Open a SQL text file"), "folder-open",
               &TfrmDataManager::btnOpenSQLClick);
    AddCommand(sql, "btnExecuteSQL", tr("E&xecute SQL File"), tr("Execute a SQL text file"), "report",
               &TfrmDataManager::btnExecuteSQLClick);
    AddCommand(sql, "btnExportSQL", tr("Export &SQL"), tr("Export table to SQL format"), "save-html",
               &TfrmDataManager::btnExportSQLClick);

    RibbonTab* edit = ribbon->addTab(QStringLiteral("tabEdit"), tr("Edit"));
    RibbonGroup* records = edit->addGroup(QStringLiteral("grpRecords"), tr("Records"));
    AddCommand(records, "btnCutRecord", tr("C&ut Record"), tr("Cut the ticked records to the clipboard"),
               "data-manager", &TfrmDataManager::btnCutRecordClick);
    AddCommand(records, "btnCopyRecord", tr("Co&py Record"), tr("Copy the ticked records to the clipboard"),
               "data-manager", &TfrmDataManager::btnCopyRecordClick);
    AddCommand(records, "btnPasteRecord", tr("Pa&ste Record"), tr("Add the records on the clipboard to the table"),
               "data-manager", &TfrmDataManager::btnPasteRecordClick);
    RibbonGroup* save = edit->addGroup(QStringLiteral("grpSave"), tr("Save"));
    AddCommand(save, "btnSaveAndClose", tr("Save and &Close"), tr("Save current record and close Data Manager"), "exit",
               &TfrmDataManager::btnSaveAndCloseClick);
    AddCommand(save, "btnSaveAndNew", tr("Save and &New"), tr("Save current record and add new record"), "new-report",
               &TfrmDataManager::btnSaveAndNewClick);
    RibbonGroup* search = edit->addGroup(QStringLiteral("grpSearch"), tr("Search"));
    AddCommand(search, "btnFind", tr("&Find"), tr("Find text in field"), "find", &TfrmDataManager::btnFindClick);
    AddCommand(search, "btnReplace", tr("&Replace"), tr("Replace texi in field"), "find",
               &TfrmDataManager::btnReplaceClick);
    RibbonGroup* remove = edit->addGroup(QStringLiteral("grpDelete"), tr("Delete"));
    AddCommand(remove, "btnDeleteSelected", tr("Delete Selected"), tr("Delete all selected records"), "exit",
               &TfrmDataManager::btnDeleteSelectedClick);
    AddCommand(remove, "btnDeleteAllRecords", tr("Delete All Records"), tr("Delete all records in current table"),
               "exit", &TfrmDataManager::btnDeleteAllRecordsClick);

    RibbonTab* tools = ribbon->addTab(QStringLiteral("tabTools"), tr("Tools"));
    RibbonGroup* database = tools->addGroup(QStringLiteral("grpDatabase"), tr("Database"));
    AddCommand(database, "btnRepair", tr("&Repair Database"), tr("Check the database file and compact it"), "options",
               &TfrmDataManager::btnRepairClick);
    AddCommand(database, "btnBackup", tr("&Backup"), tr("Backup database"), "folder", &TfrmDataManager::btnBackupClick);
    AddCommand(database, "btnRestore", tr("&Restore"), tr("Restore database"), "folder-open",
               &TfrmDataManager::btnRestoreClick);
    // The File tab is the one shown first.
    ribbon->setCurrentTab(QStringLiteral("tabFile"));
}

void TfrmDataManager::BuildBody() {
    lblTables = new QLabel(tr("Tables"), this);
    lblTables->setObjectName(QStringLiteral("lblTables"));
    lbTables = new QListWidget(this);
    lbTables->setObjectName(QStringLiteral("lbTables"));
    lbTables->setMaximumWidth(180);
    // Rows follow the order of DataManagerTables, so a list row index is the entry index used by
    // SelectedEntry, BindLookups and OpenCurrentEntry.
    for (const TTableEntry& entry : DataManagerTables()) lbTables->addItem(entry.caption);
    connect(lbTables, &QListWidget::itemSelectionChanged, this, [this] { lbTablesClick(); });

    pcDataView = new QTabWidget(this);
    pcDataView->setObjectName(QStringLiteral("pcDataView"));
    tabDetail = new QWidget(pcDataView);
    tabDetail->setObjectName(QStringLiteral("tabDetail"));
    DBGrid1 = new TDataGrid(tabDetail);
    DBGrid1->SetDataModel(m_dataSet);
    auto* detailLayout = new QVBoxLayout(tabDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(DBGrid1);
    tabRecord = new QWidget(pcDataView);
    tabRecord->setObjectName(QStringLiteral("tabRecord"));
    sgRecord = new TDataStringGrid(tabRecord);
    sgRecord->setObjectName(QStringLiteral("sgRecord"));
    TDataStringGridModel& record = sgRecord->Grid();
    // No fixed rows or columns: the record grid has only the two plain columns for names and
    // values, and it neither sorts on a title click nor adds a row on the down key.
    record.SetFixedRows(0);
    record.SetFixedCols(0);
    record.SetColCount(2);
    record.SortOnTitleClick = tcNone;
    record.NewRowOnKeyDown = kdNever;
    // The view keeps references to the model and the grid; the dialog owns both.
    m_recordView = std::make_unique<TRecordView>(*m_dataSet, *sgRecord);
    auto* recordLayout = new QVBoxLayout(tabRecord);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    recordLayout->addWidget(sgRecord);
    pcDataView->addTab(tabDetail, tr("List"));
    // An empty, invisible page at index 1 keeps Record at index 2 (RecordPage).
    auto* hidden = new QWidget(pcDataView);
    hidden->setObjectName(QStringLiteral("tabHidden"));
    pcDataView->addTab(hidden, QString());
    pcDataView->setTabVisible(1, false);
    pcDataView->addTab(tabRecord, tr("Record"));
    connect(pcDataView, &QTabWidget::currentChanged, this, [this](int page) {
        // Each switch to Record reloads the names and the current row's values.
        if (page == RecordPage) {
            ShowRecordFieldNames();
            ShowRecordValues();
        }
    });
    connect(DBGrid1, &TDataGrid::LookupFailed, this, [](const AppError& error) {
        // Database errors show their driver error list; other lookup failures show one warning.
        if (const auto* database = dynamic_cast<const DatabaseError*>(&error))
            ShowADOErrors(database->errors());
        else
            ShowMessageBox(error.message(), mb::MB_ICONWARNING);
    });
    connect(DBGrid1, &TDataGrid::TitleClicked, this, &TfrmDataManager::DBGrid1TitleClick);
}

int TfrmDataManager::SelectedEntry() const {
    const QList<QListWidgetItem*> selected = lbTables->selectedItems();
    // Returns -1 when nothing is selected, which means the SQL view rather than a table.
    return selected.isEmpty() ? -1 : lbTables->row(selected.first());
}

QString TfrmDataManager::CurrentTableCaption() const { return ::CurrentTableCaption(SelectedEntry()); }

bool TfrmDataManager::RecordPageActive() const { return pcDataView->currentIndex() == RecordPage; }

void TfrmDataManager::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    // Only the first show restores the saved table and page; later shows keep the state as it is.
    if (m_shown) return;
    m_shown = true;
    // A stored index past the end of the list, such as 9 with 6 tables, falls back to -1.
    m_openEntry = m_config.LastTable < DataManagerTables().size() ? m_config.LastTable : -1;
    SelectOpenEntry();
    // DMDetailView true opens on the List page, false on the Record page.
    pcDataView->setCurrentIndex(m_config.DMDetailView ? ListPage : RecordPage);
    OpenCurrentEntry();
}

void TfrmDataManager::done(int Result) {
    // The dialog stays open when the user cancels or a save fails.
    if (!ResolveUnsavedRecord()) return;
    const int entry = SelectedEntry();
    // With no entry selected, LastTable keeps the value it had.
    if (entry >= 0) m_config.LastTable = uint16_t(entry);
    m_config.DMDetailView = pcDataView->currentIndex() == ListPage;
    m_search->CloseDialogs();
    QDialog::done(Result);
}

void TfrmDataManager::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    // Keeps the record view's value column filling the new width.
    FitRecordValueColumn();
}

void TfrmDataManager::ShowError(const QString& Text) { ShowMessageBox(Text, mb::MB_ICONWARNING); }

// The list's selection, however it moved (a click, the arrow keys), opens its entry, once a changed
// record has been saved or dropped; otherwise the selection goes back.
void TfrmDataManager::lbTablesClick() {
    // Selecting the entry that is already open does nothing.
    if (SelectedEntry() == m_openEntry) return;
    if (!ResolveUnsavedRecord()) {
        // Puts the old selection back without signals, so this slot is not entered again.
        SelectOpenEntry();
        return;
    }
    OpenCurrentEntry();
}

void TfrmDataManager::SelectOpenEntry() {
    // Signals are blocked for the scope, so setting the selection here never calls lbTablesClick.
    const QSignalBlocker quiet(lbTables);
    if (m_openEntry >= 0) {
        lbTables->setCurrentRow(m_openEntry);
    } else {
        lbTables->clearSelection();
        lbTables->setCurrentItem(nullptr);
    }
}

bool TfrmDataManager::ResolveUnsavedRecord() {
    // The grid's open editor is committed first, so its text counts as a pending change.
    DBGrid1->CommitEditor();
    // Edits on the record page count only while that page is the current one.
    const bool recordEdited = RecordPageActive() && sgRecord->Grid().Modified;
    if (recordEdited || m_dataSet->PendingRowChanged()) {
        const int answer = ConfirmMessage(tr("Save changes?"), mb::MB_YESNOCANCEL);
        if (answer == mb::IDCANCEL) return false;
        // Yes saves the record view (when edited) and then the pending insert; if the save fails,
        // the commit is skipped and false keeps the user where they were.
        if (answer == mb::IDYES) return (!recordEdited || SaveRecordValues()) && CommitPending();
    }
    // For No, or when nothing changed, a pending new record is dropped and an edited record view
    // is refilled from the data set.
    if (m_dataSet->HasPendingInsert()) m_dataSet->CancelInsert();
    if (recordEdited) ShowRecordValues();
    return true;
}

void TfrmDataManager::BindLookups(int Entry) {
    if (Entry < 0) return;
    const QList<TLookup>& lookups = DataManagerTables()[Entry].lookups;
    // At most TDataGrid::LookupCount lookups are bound; any more in the entry are ignored.
    for (int i = 0; i < lookups.size() && i < TDataGrid::LookupCount; ++i) {
        const TLookup lookup = lookups[i];
        // The lookup is copied into the lambda, which reads the list from the store when it is
        // called, not now.
        DBGrid1->BindLookup(i, lookup.column, [this, lookup] { return ReadLookupList(m_dm.Store(), lookup); });
    }
}

void TfrmDataManager::OpenCurrentEntry() {
    // Lookups and ticks of the previous data set are cleared before the data set changes.
    DBGrid1->UnbindLookups();
    DBGrid1->ClearTicks();
    const int entry = SelectedEntry();
    // Set before loading, so an entry whose load fails still counts as open when lbTablesClick
    // compares.
    m_openEntry = entry;
    BindLookups(entry);
    try {
        // Entry -1 loads the SQL that qryDataManager holds, such as what OpenSQLFile set.
        if (entry >= 0)
            m_dataSet->SetTable(DataManagerTables()[entry].table);
        else
            m_dataSet->SetQuery(m_dm.qryDataManager.SQL());
    } catch (const AppError& error) {
        ShowError(error.message());
    }
    // A new load is shown without a sort indicator until a title click sorts again.
    DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
    if (m_dataSet->rowCount() > 0) SetCurrentRow(0);
    // Now for a window on screen, and again once a window about to show has its size.
    DBGrid1->FitColumnsToContents();
    QTimer::singleShot(0, DBGrid1, [grid = DBGrid1] { grid->FitColumnsToContents(); });
    if (RecordPageActive()) {
        ShowRecordFieldNames();
        ShowRecordValues();
    }
}

// Forwards to TRecordView, so both kinds of grid are fitted the same way.
void TfrmDataManager::FitColumnWidth(TDataStringGrid* Grid, int Column) { TRecordView::FitColumnWidth(Grid, Column); }

void TfrmDataManager::ShowRecordFieldNames() { m_recordView->ShowFieldNames(); }

void TfrmDataManager::ShowRecordValues() { m_recordView->ShowValues(CurrentRow()); }

void TfrmDataManager::FitRecordValueColumn() {
    // The view does not exist until BuildBody has created it.
    if (m_recordView) m_recordView->FitValueColumn();
}

bool TfrmDataManager::SaveRecordValues() { return m_recordView->Save(CurrentRow()); }

int TfrmDataManager::CurrentRow() const {
    const QModelIndex current = DBGrid1->currentIndex();
    // Without a current cell this is row 0 when there are rows, else -1; an empty table gives -1,
    // and the record view then shows blanks.
    return current.isValid() ? current.row() : (m_dataSet->rowCount() > 0 ? 0 : -1);
}

void TfrmDataManager::SetCurrentRow(int Row) {
    if (Row < 0 || Row >= m_dataSet->rowCount()) return;
    // Keeps the current column; with no current index (column -1) it uses column 0.
    const int column = qMax(0, DBGrid1->currentIndex().column());
    DBGrid1->setCurrentIndex(m_dataSet->index(Row, column));
    DBGrid1->scrollTo(m_dataSet->index(Row, column));
}

// A title click sorts through the database; the sort text decides the direction.
void TfrmDataManager::DBGrid1TitleClick(int Column) {
    // Out-of-range columns and wide memo columns ignore the click.
    if (Column < 0 || Column >= m_dataSet->columnCount() || m_dataSet->Kind(Column) == ColumnKind::WideMemo) return;
    if (!ResolveUnsavedRecord()) return;
    const QString name = m_dataSet->ColumnName(Column);
    // NextSortText turns the current sort text and the clicked column's name into the next sort
    // text; only a trailing " DESC" means descending.
    const QString text = NextSortText(m_dataSet->SortText(), name);
    const Qt::SortOrder order = text.endsWith(QLatin1String(" DESC")) ? Qt::DescendingOrder : Qt::AscendingOrder;
    try {
        // If the sort fails, the header keeps its old indicator.
        m_dataSet->SetSort(Column, order);
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSortIndicatorShown(true);
    titles->setSortIndicator(Column, order);
    if (m_dataSet->rowCount() > 0) SetCurrentRow(0);
}

// Writes what the grid's editor or a pending insert holds.
bool TfrmDataManager::CommitPending() {
    DBGrid1->CommitEditor();
    // With no pending insert, committing the editor is all there is to do.
    if (!m_dataSet->HasPendingInsert()) return true;
    try {
        m_dataSet->PostInsert();
    } catch (const AppError& error) {
        ShowError(error.message());
        return false;
    }
    return true;
}

QList<QVariant> TfrmDataManager::CopySelectedRecords() {
    QStringList lines;
    QList<QVariant> keys;
    // Each ticked row becomes the current row as it is copied, so the grid ends on the last one;
    // every record becomes one RecordLine ended by CR LF.
    for (const int row : DBGrid1->TickedRows()) {
        SetCurrentRow(row);
        QStringList values;
        for (int c = 0; c < m_dataSet->columnCount(); ++c) values.append(m_dataSet->Text(row, c));
        lines.append(RecordLine(values) + QStringLiteral("\r\n"));
        keys.append(m_dataSet->RowKey(row));
    }
    QApplication::clipboard()->setText(lines.join(QString()));
    return keys;
}

void TfrmDataManager::btnCutRecordClick() {
    // Cleared first, so a cut that gives no keys leaves no earlier cut behind.
    m_cut = {};
    const QList<QVariant> keys = CopySelectedRecords();
    if (!m_dataSet->IsEditable() || keys.isEmpty()) return;
    // Keeps the table, the key column, the keys and the exact clipboard text; a later paste moves
    // the records only if the clipboard still holds that text.
    m_cut = {m_dataSet->TableName(), m_dataSet->KeyName(), keys, QApplication::clipboard()->text()};
}

void TfrmDataManager::btnCopyRecordClick() {
    // A copy cancels any earlier cut, so the next paste adds records and removes none.
    m_cut = {};
    CopySelectedRecords();
}

// A paste of what the last cut wrote moves its records: the copies are added and exactly the cut
// records removed, together.
void TfrmDataManager::btnPasteRecordClick() {
    if (!m_dataSet->IsEditable()) {
        ShowError(tr("Records cannot be pasted here: the rows shown do not come from one table with an id."));
        return;
    }
    const QString text = QApplication::clipboard()->text();
    // Moving needs a remembered cut whose text equals the clipboard exactly; any other text is a
    // plain add.
    const bool moving = !m_cut.keys.isEmpty() && m_cut.text == text;
    try {
        const BusyPointer busy;
        PasteRecords(m_dm.Store(), *m_dataSet, text, moving ? &m_cut : nullptr);
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    // After a move the cut is used up, so pasting the same text again only adds copies.
    if (!moving) return;
    m_cut = {};
    DBGrid1->ClearTicks();
}

void TfrmDataManager::DeleteSelectedRows() {
    // The rows are deleted by their ticked keys, and nothing happens when no row is ticked.
    const QList<QVariant> keys = DBGrid1->TickedKeys();
    if (keys.isEmpty()) return;
    int deleted = 0;
    try {
        deleted = m_dataSet->DeleteKeys(keys);
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    DBGrid1->ClearTicks();
    if (m_dataSet->rowCount() > 0) SetCurrentRow(0);
    // With %n, tr picks the number form from the deleted count.
    ShowMessageBox(tr("%n record(s) deleted.", nullptr, deleted), mb::MB_ICONINFORMATION);
}

void TfrmDataManager::btnSaveAndCloseClick() {
    // Record-page edits are saved first; a failed save or commit keeps the dialog open.
    if (RecordPageActive() && sgRecord->Grid().Modified && !SaveRecordValues()) return;
    if (!CommitPending()) return;
    accept();
}

void TfrmDataManager::btnSaveAndNewClick() {
    if (RecordPageActive() && sgRecord->Grid().Modified && !SaveRecordValues()) return;
    if (!CommitPending()) return;
    if (!m_dataSet->IsEditable()) {
        ShowError(tr("No record can be added here: the rows shown do not come from one table with an id."));
        return;
    }
    // BeginInsert returns the new row's index, which becomes current; SetCurrentRow ignores an
    // index out of range.
    SetCurrentRow(m_dataSet->BeginInsert());
    if (RecordPageActive()) ShowRecordValues();
}

void TfrmDataManager::btnFindClick() { m_search->ShowFind(); }

void TfrmDataManager::btnReplaceClick() { m_search->ShowReplace(); }

void TfrmDataManager::btnDeleteSelectedClick() {
    if (DBGrid1->TickedRows().isEmpty()) {
        ShowMessageBox(
            tr("No records are selected. Select records by checking to box to the left of the desired records."),
            mb::MB_ICONWARNING);
        return;
    }
    if (!m_dataSet->IsEditable()) {
        ShowError(tr("These records cannot be deleted here: the rows shown do not come from one table with an id."));
        return;
    }
    const int count = DBGrid1->TickedCount();
    // The box offers only Yes and No, so No is the one way out.
    if (ConfirmMessage(tr("Delete the %n selected record(s)?", nullptr, count), mb::MB_YESNO) == mb::IDNO) return;
    DeleteSelectedRows();
}

bool TfrmDataManager::RefusedWithoutTable(const QString& Command) {
    // A table entry and an open data set are both needed; the SQL view or a failed open is refused
    // with the command named.
    if (SelectedEntry() >= 0 && m_dataSet->IsOpen()) return false;
    ShowError(tr("%1 works on a table: choose one in the list first.").arg(Command));
    return true;
}

void TfrmDataManager::btnDeleteAllRecordsClick() {
    if (RefusedWithoutTable(tr("Delete All Records"))) return;
    const QString table = m_dm.GetTableName(*m_dataSet);
    const QString text = tr("Delete all records in the %1 table?").arg(table);
    // An OK/Cancel box, so only Cancel stops here.
    if (prompts().messageBox(this, text, QStringLiteral("Confirmation"), mb::MB_OKCANCEL) == mb::IDCANCEL) return;
    int deleted = 0;
    {
        const BusyPointer busy;
        try {
            deleted = m_dataSet->DeleteAll();
        } catch (const DatabaseError& error) {
            ShowADOErrors(error.errors());
            // After a failed delete the data set is refreshed, so the grid shows the rows that
            // remain.
            m_dataSet->Refresh();
            return;
        }
    }
    DBGrid1->ClearTicks();
    ShowMessageBox(tr("%n record(s) deleted.", nullptr, deleted), mb::MB_ICONINFORMATION);
}

namespace {
// File dialog filters, separated by ";;".
const QString SqlFilter = QStringLiteral("SQL Files (*.SQL *.sql);;Text Files (*.TXT *.txt);;All Files (*)");
const QString CsvFilter = QStringLiteral("CSV Files (*.CSV *.csv);;Text Files (*.TXT *.txt);;All Files (*)");

QString WithExtension(const QString& fileName, const char* extension) {
    // Adds the extension only when the name has none: "Staff" becomes "Staff.CSV", while
    // "Staff.txt" stays as it is.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QLatin1String(extension) : fileName;
}
}  // namespace

void TfrmDataManager::btnImportCSVClick() {
    if (RefusedWithoutTable(tr("Import CSV"))) return;
    TfrmImportCSVADO wizard(m_config, m_dm, this);
    // When Start returns false, the wizard is neither shown nor followed by a refresh.
    if (!wizard.Start()) return;
    if (wizard.exec() != QDialog::Accepted) return;
    try {
        m_dm.RefreshDataset(*m_dataSet);
    } catch (const AppError& error) {
        ShowError(error.message());
    }
}

void TfrmDataManager::btnExportCSVClick() {
    if (RefusedWithoutTable(tr("Export CSV"))) return;
    const QString fileName =
        prompts().saveFileName(this, tr("Export CSV"), m_config.DataPath + CurrentTableCaption() + ".CSV", CsvFilter);
    if (fileName.isEmpty()) return;
    // The columns to leave out of the file for this table; the message after the export names
    // them.
    const QStringList leftOut = ColumnsLeftOutOfCSV(m_dm.GetTableName(*m_dataSet));
    try {
        const BusyPointer busy;
        ExportDataSetToCSV(WithExtension(fileName, ".CSV"), *m_dataSet, leftOut, chkCsvTitles->isChecked());
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    // The row count comes from the data set; with titles on, 12 rows read "12 row(s) and a title
    // row written to" and the path.
    QString text =
        (chkCsvTitles->isChecked() ? tr("%n row(s) and a title row written to %1.", nullptr, m_dataSet->rowCount())
                                   : tr("%n row(s) written to %1.", nullptr, m_dataSet->rowCount()))
            .arg(QDir::toNativeSeparators(WithExtension(fileName, ".CSV")));
    if (!leftOut.isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                tr("The CSV file holds every column but %1: password hashes do not belong in files for people "
                   "and spreadsheets. Export SQL keeps them.")
                    .arg(leftOut.join(QStringLiteral(", ")));
    ShowMessageBox(text, mb::MB_ICONINFORMATION);
}

void TfrmDataManager::btnExportSQLClick() {
    if (RefusedWithoutTable(tr("Export SQL"))) return;
    const QString fileName =
        prompts().saveFileName(this, tr("Export SQL"), m_config.DataPath + CurrentTableCaption() + ".SQL", SqlFilter);
    if (fileName.isEmpty()) return;
    const BusyPointer busy;
    try {
        ExportDataSetToSQL(WithExtension(fileName, ".SQL"), *m_dataSet, m_dm.GetTableName(*m_dataSet));
    } catch (const AppError& error) {
        ShowError(error.message());
    }
}

void TfrmDataManager::btnNewSQLClick() {
    const QString chosen =
        prompts().saveFileName(this, tr("New SQL File"), m_config.DataPath + QStringLiteral("New.SQL"), SqlFilter);
    if (chosen.isEmpty()) return;
    const QString fileName = WithExtension(chosen, ".SQL");
    try {
        // Writes an empty file, so the editor opens a file that already exists.
        WriteTextLines(fileName, {}, TextEncoding::Local8Bit);
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    OpenInEditor(fileName);
}

void TfrmDataManager::btnEditSQLClick() {
    const QString fileName = prompts().openFileName(this, tr("Open"), m_config.DataPath, SqlFilter);
    if (fileName.isEmpty()) return;
    OpenInEditor(fileName);
}

void TfrmDataManager::OpenInEditor(const QString& FileName) {
    // An empty command means no editor was found; otherwise the first element is the program and
    // the rest are its arguments.
    const QStringList command = platform::textEditorCommand(FileName);
    const QString file = QDir::toNativeSeparators(FileName);
    if (command.isEmpty()) {
        ShowError(tr("There is no editor for text files: set VISUAL or EDITOR, or choose a default program for text "
                     "files on the desktop. The file is %1.")
                      .arg(file));
        return;
    }
    if (!platform::launcher().start(command.first(), command.mid(1)))
        ShowError(tr("The editor %1 could not be started for %2.").arg(command.first(), file));
}

QString TfrmDataManager::ReadSqlFile(const QString& Caption) {
    const QString fileName = prompts().openFileName(this, Caption, m_config.DataPath, SqlFilter);
    // A cancelled dialog gives an empty string, which callers take as nothing to do; the lines are
    // joined again with CR LF.
    if (fileName.isEmpty()) return {};
    return ReadTextLines(fileName).lines.join(QStringLiteral("\r\n"));
}

void TfrmDataManager::OpenSQLFile() {
    QString text;
    try {
        text = ReadSqlFile(tr("Select SQL file to open"));
    } catch (const AppError& error) {
        ShowError(error.message());
    }
    if (text.trimmed().isEmpty()) return;
    // Action statements are refused here and left to Execute SQL File.
    if (IsActionStatementText(text)) {
        ShowMessageBox(tr("Execute queries can only be executed not opened."), mb::MB_ICONWARNING);
        return;
    }
    const QString refusal = TransactionControlRefusal(text);
    // A non-empty refusal text rejects the file with that message.
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    TQuery& query = m_dm.qryDataManager;
    // The text stays in qryDataManager after Close, and OpenCurrentEntry with no entry loads it
    // through SetQuery.
    query.SetSQL(text);
    try {
        // A failing read-only open shows the driver errors; the query is closed either way.
        OpenQueryReadOnly(m_dm.Store(), query);
    } catch (const DatabaseError& error) {
        ShowADOErrors(error.errors());
    }
    query.Close();
}

void TfrmDataManager::btnOpenSQLClick() {
    if (!ResolveUnsavedRecord()) return;
    ribbon->setCurrentTab(QStringLiteral("tabFile"));
    // No entry is selected, so the OpenCurrentEntry below loads qryDataManager's SQL, even when no
    // file was chosen.
    m_openEntry = -1;
    SelectOpenEntry();
    OpenSQLFile();
    OpenCurrentEntry();
}

void TfrmDataManager::btnExecuteSQLClick() {
    QString text;
    try {
        text = ReadSqlFile(tr("Select SQL file to execute"));
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    if (text.trimmed().isEmpty()) return;
    // SELECT statements are refused here and left to Open SQL File.
    if (IsSelectStatementText(text)) {
        ShowMessageBox(tr("SELECT Queries cannot be executed only opened."), mb::MB_ICONWARNING);
        return;
    }
    const QString refusal = TransactionControlRefusal(text);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    bool done = false;
    {
        // The wait cursor lasts only while the statement runs, and is gone before any error box.
        const BusyPointer busy;
        done = m_dm.ExecuteQuery(text);
    }
    // On failure the errors from LastErrors are shown; the data set is refreshed either way.
    if (!done) ShowADOErrors(m_dm.LastErrors);
    try {
        m_dm.RefreshDataset(*m_dataSet);
    } catch (const AppError& error) {
        ShowError(error.message());
    }
}

QString TfrmDataManager::BackupFolder() const { return m_config.DataPath + QStringLiteral("Backup/"); }

void TfrmDataManager::btnRepairClick() {
    RepairReport report;
    try {
        const BusyPointer busy;
        // The repair gets the current time from platform::Now.
        report = RepairDatabase(m_dm.Store(), m_config.DatabasePath, platform::Now());
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    ShowMessageBox(RepairSummary(report), mb::MB_ICONINFORMATION);
    // Only a table entry is reopened; the SQL view is left as it is.
    if (SelectedEntry() >= 0) OpenCurrentEntry();
}

void TfrmDataManager::btnBackupClick() {
    // Created first, so the folder dialog can start inside it.
    QDir().mkpath(BackupFolder());
    const QString folder = prompts().existingFolder(this, tr("Backup"), BackupFolder());
    if (folder.isEmpty()) return;
    const QString databasePath = m_config.DatabasePath;
    const bool compress = m_config.CompressBackup;
    const QDateTime now = platform::Now();
    QString fileName;
    try {
        RunWithProgress(this, tr("Backup"), tr("Backing up the database..."), [&](const BackupProgress& progress) {
            fileName = BackupDatabase(databasePath, folder, now, compress, progress);
        });
    } catch (const BackupCancelled&) {
        return;
    } catch (const AppError& error) {
        ShowError(error.message());
        return;
    }
    ShowMessageBox(tr("Database backed up to") + " " + QDir::toNativeSeparators(fileName), mb::MB_ICONINFORMATION);
}

void TfrmDataManager::btnRestoreClick() {
    QDir().mkpath(BackupFolder());
    const QString zip = prompts().openFileName(this, tr("Select Zip file to open"), BackupFolder(),
                                               QStringLiteral("ZIP Files (*.ZIP *.zip);;All Files (*)"));
    // A cancelled dialog or a missing file does nothing.
    if (zip.isEmpty() || !QFileInfo::exists(zip)) return;
    const QString question = tr("Are you sure you want to overwrite your existing data in") + " " + m_config.DataPath +
                             " " + tr("with this archived data?");
    if (ConfirmMessage(question, mb::MB_YESNO) == mb::IDYES) {
        try {
            const BusyPointer busy;
            RestoreFromArchive(zip, m_config.DatabasePath, BackupFolder(), platform::Now());
        } catch (const AppError& error) {
            ShowError(error.message());
        }
        // The store is reconnected after a restore attempt, whether it succeeded or failed.
        m_dm.ConnectToDB();
    }
    // This also runs when the user answered No, reloading the open data set.
    if (m_dataSet->IsOpen()) OpenCurrentEntry();
}
