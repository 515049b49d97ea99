#pragma once

#include <QChar>
#include <QDialog>
#include <QStringList>

#include "datamanager/CsvImport.h"
#include "datamanager/CsvRecords.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QueryTableModel;
class TConfig;
class TDM;
class TDataStringGrid;

// The "Import Text Wizard": appends the records of a delimited text file to a table. Its pages:
// Delimiter (encoding, delimiter, text qualifier, with a preview that names a malformed record),
// Dates (how dates, times, numbers and true/false are written, which the import reads them by),
// Table, and Columns, where the file's columns are lined up under the table's by inserting,
// deleting and dragging. The import is one transaction with progress and a Cancel: all or nothing.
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
    // The column grid's rows, each with the line of the file it came from.
    QList<TImportRow> ImportRows() const;
    // The settings of the Dates page.
    TImportFormat ImportFormat() const;
    // What is wrong with the file as the Delimiter page reads it; empty when nothing is.
    QString Problem() const { return m_problem; }

    void btnNextClick();
    void btnBackClick();
    void btnFinishClick();
    void rgDelimiterClick();

    QStringList slFile;
    QChar FieldDelimiter = u',';
    QList<TCsvRecord> Records;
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
    QComboBox* cboEncoding;
    TDataStringGrid* sgPreview;
    QLabel* lblProblem;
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
    QSpinBox* spnCenturyStart;
    QLabel* lblCenturyEnd;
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
    // Decodes the file in the encoding shown and reads its records with the delimiter and
    // qualifier shown.
    void ReadRecords();
    void ShowCenturyEnd();

    TConfig& m_config;
    TDM& m_dm;
    QueryTableModel* m_target;
    QByteArray m_bytes;
    QString m_problem;
    QList<int> m_massageLines;  // the file's line of each row of sgMassage
};
