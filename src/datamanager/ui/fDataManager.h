#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

#include "datamanager/RecordOperations.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QTabWidget;
class QToolBar;
class QueryTableModel;
class Ribbon;
class TConfig;
class TDM;
class TDataGrid;
class TDataManagerSearch;
class TDataStringGrid;
class TFindReplaceDialog;
class TRecordView;

// The data manager: every table of the database (and the "Query" of the last SQL file opened) in
// a record grid ("List") and one record at a time ("Record"), with the record commands of its
// "Edit" page and the navigator above the grid. The current dataset is a QueryTableModel over the
// store, so edits go through the store's write path.
class TfrmDataManager : public QDialog {
    Q_OBJECT

public:
    TfrmDataManager(TConfig& Config, TDM& DM, QWidget* Parent = nullptr);
    ~TfrmDataManager() override;

    // The ribbon or navigator command of this name ("btnFind", "nbPost", ...).
    QAction* action(const QString& Name) const;
    QueryTableModel& DataSet() const { return *m_dataSet; }
    // The selected entry of the table list, -1 for the "Query".
    int SelectedEntry() const;

    QString CurrentTableCaption() const;
    // Opens the selected entry (or the "Query") in the grid and the record view.
    void OpenCurrentEntry();
    void FitColumnWidth(TDataStringGrid* Grid, int Column);
    void ShowRecordFieldNames();
    void ShowRecordValues();
    // Writes the record view's values to the current record (of a new record, only the values
    // typed, so that the rest get their defaults); false (and a message shown) when the store
    // refused them.
    bool SaveRecordValues();
    // Before a changed record would be lost (a new record with values typed, edits in the record
    // view): "Save changes?" Yes saves, No drops the changes, Cancel (or a failed save) gives false.
    bool ResolveUnsavedRecord();
    bool RecordPageActive() const;

    void lbTablesClick();
    // A click on a grid title: sorts through the database, flipping on each click of one column.
    void DBGrid1TitleClick(int Column);
    void btnCutRecordClick();
    void btnCopyRecordClick();
    void btnPasteRecordClick();
    void btnSaveAndCloseClick();
    void btnSaveAndNewClick();
    void btnFindClick();
    void btnReplaceClick();
    void btnDeleteSelectedClick();
    void btnDeleteAllRecordsClick();
    void btnImportCSVClick();
    void btnExportCSVClick();
    void btnNewSQLClick();
    void btnEditSQLClick();
    void btnOpenSQLClick();
    void btnExecuteSQLClick();
    void btnExportSQLClick();
    void btnRepairClick();
    void btnBackupClick();
    void btnRestoreClick();
    // Asks for an SQL file and makes its SELECT the "Query"; the "Query" is shown in any case.
    void OpenSQLFile();
    // Puts the ticked records on the clipboard; returns the keys of those records.
    QList<QVariant> CopySelectedRecords();
    void DeleteSelectedRows();
    // A navigator command ("nbFirst" ... "nbRefresh") with the window's additions before and after.
    void NavigatorClick(const QString& Name);
    TDataManagerSearch& Search() const { return *m_search; }
    // The records of the last cut, until a paste moves them.
    const TCutRecords& Cut() const { return m_cut; }

    Ribbon* ribbon;
    QToolBar* DBAdvNavigator1;
    QLabel* lblTables;
    QCheckBox* chkCsvTitles;
    QListWidget* lbTables;
    QTabWidget* pcDataView;
    QWidget* tabDetail;
    QWidget* tabRecord;
    TDataGrid* DBGrid1;
    TDataStringGrid* sgRecord;
    TFindReplaceDialog* FindDialog1;
    TFindReplaceDialog* ReplaceDialog1;

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void BuildRibbon();
    void BuildNavigator();
    void BuildBody();
    QAction* AddCommand(QWidget* Group, const QString& Name, const QString& Caption, const QString& Hint,
                        const char* Icon, void (TfrmDataManager::*Handler)());
    void BindLookups(int Entry);
    int CurrentRow() const;
    void SetCurrentRow(int Row);
    bool CommitPending();
    bool RefusedWithoutTable(const QString& Command);
    void SelectOpenEntry();
    void ShowError(const QString& Text);
    QString ReadSqlFile(const QString& Caption);
    void OpenInEditor(const QString& FileName);
    QString BackupFolder() const;
    void FitRecordValueColumn();

    TConfig& m_config;
    TDM& m_dm;
    QueryTableModel* m_dataSet;
    QHash<QString, QAction*> m_actions;
    TDataManagerSearch* m_search;
    TCutRecords m_cut;
    std::unique_ptr<TRecordView> m_recordView;
    int m_openEntry = -2;  // the entry the grid shows (-1 the "Query")
    bool m_shown = false;
};
