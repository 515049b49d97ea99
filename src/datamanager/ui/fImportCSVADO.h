#pragma once

#include <QChar>
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QueryTableModel;
class TConfig;
class TDM;
class TDataStringGrid;

// The "Import Text Wizard": appends the lines of a delimited text file to a table. Its pages:
// Delimiter (with a preview), Dates (the formats found, for information), Table, and Columns,
// where the file's columns are lined up under the table's by inserting, deleting and dragging.
// The import is one transaction with progress and a Cancel: all or nothing.
class TfrmImportCSVADO : public QDialog {
    Q_OBJECT

public:
    enum Page { DelimiterPage, DatesPage, TablePage, ColumnsPage };

    TfrmImportCSVADO(TConfig& Config, TDM& DM, QWidget* Parent = nullptr);
    ~TfrmImportCSVADO() override;

    // The opening steps: the table list, the locale's defaults, the Delimiter page, then Import.
    // False when the file choice was cancelled (the wizard is then not shown).
    bool Start();
    // Asks for the file and reads it; false when cancelled.
    bool Import();
    // Reads a file without asking (what Import does after the dialog).
    void LoadFile(const QString& FileName);

    void FillGridFromFile(int Lines, TDataStringGrid* Grid);
    void DetectDateTimeFormats();
    QString FindImportTable() const;
    QStringList IntermediateLines() const;

    void btnNextClick();
    void btnBackClick();
    void btnFinishClick();
    void rgDelimiterClick();

    QStringList slFile;
    QChar FieldDelimiter = u',';
    bool FirstRowContainsFieldNames = false;
    QString ImportTableName;
    // Records the last Finish added, -1 when it was cancelled.
    int RecordsImported = 0;

    QStackedWidget* pcWizard;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnFinish;
    QButtonGroup* rgDelimiter;
    QRadioButton* rbTab;
    QRadioButton* rbSemicolon;
    QRadioButton* rbComma;
    QRadioButton* rbSpace;
    QRadioButton* rbOther;
    QLineEdit* edtOther;
    QCheckBox* chkFirstRow;
    QComboBox* cboTextQualifier;
    TDataStringGrid* sgPreview;
    QComboBox* cboDateOrder;
    QLineEdit* edtDateDelimiter;
    QLineEdit* edtTimeFormat;
    QLineEdit* edtTimeDelimiter;
    QLineEdit* edtDecimalSymbol;
    QLineEdit* edtTrueLiteral;
    QLineEdit* edtFalseLiteral;
    QCheckBox* chkFourDigitYears;
    QCheckBox* chkLeadingZerosInDates;
    QCheckBox* chkLeadingZerosInTimes;
    QListWidget* lbTables;
    QTableView* DBGrid1;
    TDataStringGrid* sgMassage;
    QMenu* pmColumns;

private:
    QWidget* BuildDelimiterPage();
    QWidget* BuildDatesPage();
    QWidget* BuildTablePage();
    QWidget* BuildColumnsPage();
    void ShowPage(int Page);
    void ApplyLocaleDefaults();
    int DelimiterChoice() const;

    TConfig& m_config;
    TDM& m_dm;
    QueryTableModel* m_target;
};
