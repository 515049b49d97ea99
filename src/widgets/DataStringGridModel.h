#pragma once

#include <QAbstractTableModel>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// When Down, or Tab in the last column, on the last row adds a row.
enum TOnKeyDown { kdNever, kdAlways, kdLastRowNotEmpty };
// What a click on a column title does.
enum TOnTitleClick { tcNone, tcAscending, tcDescending, tcBoth };

// The cells of an editable string grid, apart from its view. Cells are addressed as in a string
// grid, column first and counting the fixed rows and columns: Cells(c, r). A fixed title row (at
// most one) is the views' horizontal header; fixed columns are shown but not edited. Every change
// made through the grid sets Modified, which only the grid's owner clears.
class TDataStringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDataStringGridModel(QObject* Parent = nullptr);

    int RowCount() const { return int(m_cells.size()); }
    int ColCount() const { return m_colCount; }
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    // At least the fixed rows.
    void SetRowCount(int Rows);
    void SetColCount(int Cols);
    void SetFixedRows(int Rows);  // 0 or 1
    void SetFixedCols(int Cols);

    QString Cells(int Col, int Row) const;
    void SetCells(int Col, int Row, const QString& Text);
    QStringList Row(int Row) const;

    TOnKeyDown NewRowOnKeyDown = kdAlways;
    TOnTitleClick SortOnTitleClick = tcBoth;
    bool EOLToSpace = true;
    bool Modified = false;
    QString About() const;
    // Direction of the next title-click sort, and the column whose title shows the arrow (-1 none).
    bool Ascending() const { return m_ascending; }
    int SortArrowColumn() const { return m_colA; }

    // Sorts the rows below the fixed rows by one column's text (ASCII letters in one case, other
    // characters by code), then moves blank rows to the bottom.
    virtual void Sort(int byColumn, bool ascending);
    void MoveBlankRowsToBottom();
    void DeleteRow(int intRow);
    void DeleteColumn(int intCol);
    void InsertColumn(int intColumn);
    void InsertColumnAfter(int intColumn);
    // Moves column From to position To, the columns between shifting by one.
    void MoveColumn(int From, int To);
    virtual void InsertRow(int intRow);
    virtual void AddRow();
    // Moves row From to position To, the rows between shifting by one.
    virtual void ExchangeRows(int From, int To);
    // The row's cells joined by Tab characters.
    QString CopyRowText(int intRow) const;
    // Pieces of Text split at Tab characters into the row's cells.
    void PasteRowText(int intRow, const QString& Text);
    // Lines of the grid as written to a file; writes them (UTF-16 with a byte-order mark, CR LF)
    // when FileName is not empty. Throws FileError.
    QStringList ExportToFile(const QString& FileName, QChar Delimiter, bool FirstRowHeader) const;
    virtual QStringList ExportToCSV(const QString& FileName, bool FirstRowContainsFieldNames) const;
    void ImportFromFile(const QString& FileName, QChar Delimiter, bool Append, bool FirstRowHeader);
    virtual void ImportFromCSV(const QString& FileName, bool Append);
    void ResetSortIndicator();
    // A click on the title of a column, as the view reports it.
    void TitleClick(int Col);

    // The field Index of a file line as the grid reads it: every double quote flips the quoted
    // state, a pair enclosing the whole field is removed, the result is trimmed.
    static QString ImportField(const QString& Line, QChar Delimiter, int Index);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    bool setHeaderData(int Section, Qt::Orientation Orientation, const QVariant& Value,
                       int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

signals:
    // The arrow's column or direction changed.
    void SortIndicatorChanged();

private:
    void QuickSort(int Left, int Right, int Col);
    void Changed();
    bool IsBlank(int Row) const;

    QList<QStringList> m_cells;  // every row, fixed ones included, each ColCount cells
    int m_colCount = 5;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    bool m_ascending = true;
    int m_colA = 0;
};
