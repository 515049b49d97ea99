/*
 * Holds a string grid as a list of rows whose first FixedRows rows are the title, and shows it to
 * Qt views without them: view row equals grid row minus FixedRows, while columns keep their
 * numbers. The public grid-style methods change m_cells and emit the matching reset, insert,
 * remove, move or layout signals themselves; row and column edits, sorting, paste, import and view
 * edits call Changed. Sorting and title clicks share m_colA and m_ascending with the view's arrow,
 * and export and import turn rows into delimited lines and back.
 */
#include "widgets/DataStringGridModel.h"

#include <QBrush>
#include <QPalette>
#include <algorithm>

#include "util/TextFiles.h"

namespace {
constexpr QChar Quote('"');

// ASCII letters compare in one case; every other character by its code.
int CompareTexts(const QString& a, const QString& b) {
    // Example: "apple" against "Banana" compares A with B and gives -1; "ab" against "abc" runs
    // out of the first text, and the shorter text comes first.
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString Trimmed(const QString& text) {
    // Strips any character at or below the space from both ends, control characters included,
    // unlike QString::trimmed.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= ' ') ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ') --last;
    return text.mid(first, last - first);
}
}  // namespace

TDataStringGridModel::TDataStringGridModel(QObject* Parent) : QAbstractTableModel(Parent) {
    // Starts as five rows of five empty cells, the first row being the title and the first column
    // fixed.
    for (int r = 0; r < 5; ++r) m_cells.append(QStringList(m_colCount, QString()));
}

QString TDataStringGridModel::About() const { return QStringLiteral("TDataStringGrid 2.0"); }

void TDataStringGridModel::SetRowCount(int Rows) {
    // The fixed rows stay: a grid never has fewer rows than its title.
    Rows = qMax(Rows, m_fixedRows);
    beginResetModel();
    while (m_cells.size() > Rows) m_cells.removeLast();
    while (m_cells.size() < Rows) m_cells.append(QStringList(m_colCount, QString()));
    endResetModel();
}

void TDataStringGridModel::SetColCount(int Cols) {
    Cols = qMax(Cols, 0);
    beginResetModel();
    m_colCount = Cols;
    for (QStringList& row : m_cells) {
        while (row.size() > Cols) row.removeLast();
        while (row.size() < Cols) row.append(QString());
    }
    // Fixed columns and the arrow column are clamped to the columns left; m_colA of -1 hides the
    // arrow.
    m_fixedCols = qMin(m_fixedCols, Cols);
    if (m_colA >= Cols) m_colA = -1;
    endResetModel();
}

void TDataStringGridModel::SetFixedRows(int Rows) {
    beginResetModel();
    // The upper bound is 1, or 0 for a grid with no rows, so there is at most one title row; a
    // reset is needed because every view row number shifts.
    m_fixedRows = qBound(0, Rows, qMin(1, RowCount()));
    endResetModel();
}

void TDataStringGridModel::SetFixedCols(int Cols) {
    beginResetModel();
    m_fixedCols = qBound(0, Cols, m_colCount);
    endResetModel();
}

QString TDataStringGridModel::Cells(int Col, int Row) const {
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= m_colCount) return {};
    return m_cells[Row][Col];
}

void TDataStringGridModel::SetCells(int Col, int Row, const QString& Text) {
    if (Row < 0 || Col < 0 || Col >= m_colCount) return;
    // Writing below the last row first grows the grid to Row + 1 rows. Title cells are the view's
    // header, so they report headerDataChanged instead of dataChanged.
    if (Row >= RowCount()) SetRowCount(Row + 1);
    m_cells[Row][Col] = Text;
    if (Row < m_fixedRows) {
        emit headerDataChanged(Qt::Horizontal, Col, Col);
    } else {
        const QModelIndex cell = index(Row - m_fixedRows, Col);
        emit dataChanged(cell, cell);
    }
}

QStringList TDataStringGridModel::Row(int Row) const {
    return Row >= 0 && Row < RowCount() ? m_cells[Row] : QStringList();
}

void TDataStringGridModel::Changed() { Modified = true; }

bool TDataStringGridModel::IsBlank(int Row) const { return Trimmed(m_cells[Row].join(QString())).isEmpty(); }

void TDataStringGridModel::QuickSort(int Left, int Right, int Col) {
    // Hoare's partition around the middle row's text; whole rows move.
    int i;
    do {
        i = Left;
        int j = Right;
        const QString pivot = m_cells[(Left + Right) / 2][Col];
        do {
            while (CompareTexts(m_cells[i][Col], pivot) < 0) ++i;
            while (CompareTexts(m_cells[j][Col], pivot) > 0) --j;
            if (i <= j) {
                if (i != j) m_cells.swapItemsAt(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // Only the left part recurses; the right part is sorted by the outer loop with Left set to
        // i.
        if (Left < j) QuickSort(Left, j, Col);
        Left = i;
    } while (i < Right);
}

void TDataStringGridModel::Sort(int byColumn, bool ascending) {
    if (byColumn < 0 || byColumn >= m_colCount) return;
    emit layoutAboutToBeChanged();
    const int first = m_fixedRows;
    const int last = RowCount() - 1;
    if (first < last) {
        QuickSort(first, last, byColumn);
        // Descending order is the ascending result reversed, so rows with equal keys also end up
        // in reverse order.
        if (!ascending) std::reverse(m_cells.begin() + first, m_cells.end());
    }
    emit layoutChanged();
    MoveBlankRowsToBottom();
    Changed();
}

void TDataStringGridModel::MoveBlankRowsToBottom() {
    const int first = m_fixedRows;
    const int last = RowCount() - 1;
    if (first >= last) return;
    int firstFilled = first;
    while (firstFilled < last && IsBlank(firstFilled)) ++firstFilled;
    if (firstFilled == first) return;
    emit layoutAboutToBeChanged();
    std::rotate(m_cells.begin() + first, m_cells.begin() + firstFilled, m_cells.end());
    emit layoutChanged();
    Changed();
}

void TDataStringGridModel::DeleteRow(int intRow) {
    if (intRow < m_fixedRows || intRow >= RowCount()) return;
    m_cells[intRow].fill(QString());
    const int qtRow = intRow - m_fixedRows;
    // The sole data row is emptied in place rather than removed, so the grid keeps one row below
    // its title; example: with one fixed row and two rows in all, deleting row 1 only clears it.
    if (intRow == RowCount() - 1 && intRow == m_fixedRows) {
        emit dataChanged(index(qtRow, 0), index(qtRow, m_colCount - 1));
    } else {
        beginRemoveRows({}, qtRow, qtRow);
        m_cells.removeAt(intRow);
        endRemoveRows();
    }
    Changed();
}

void TDataStringGridModel::DeleteColumn(int intCol) {
    if (intCol < m_fixedCols || intCol >= m_colCount) return;
    if (intCol == m_colCount - m_fixedCols) {
        beginResetModel();
        for (QStringList& row : m_cells) row[intCol].clear();
        endResetModel();
    } else {
        beginRemoveColumns({}, intCol, intCol);
        for (QStringList& row : m_cells) row.removeAt(intCol);
        --m_colCount;
        if (m_colA >= m_colCount) m_colA = -1;
        endRemoveColumns();
    }
    Changed();
}

void TDataStringGridModel::InsertColumn(int intColumn) {
    intColumn = qBound(0, intColumn, m_colCount);
    beginInsertColumns({}, intColumn, intColumn);
    for (QStringList& row : m_cells) row.insert(intColumn, QString());
    ++m_colCount;
    endInsertColumns();
    Changed();
}

void TDataStringGridModel::InsertColumnAfter(int intColumn) { InsertColumn(intColumn + 1); }

void TDataStringGridModel::MoveColumn(int From, int To) {
    if (From < 0 || To < 0 || From >= m_colCount || To >= m_colCount || From == To) return;
    // A view's destination is the column before which the moved one lands, counted before the
    // move, while QList::move counts after it; example: From 1 and To 3 pass 4.
    beginMoveColumns({}, From, From, {}, To > From ? To + 1 : To);
    for (QStringList& row : m_cells) row.move(From, To);
    endMoveColumns();
    Changed();
}

void TDataStringGridModel::InsertRow(int intRow) {
    // Positions are clamped to lie below the title and at most one past the last row.
    intRow = qBound(m_fixedRows, intRow, RowCount());
    beginInsertRows({}, intRow - m_fixedRows, intRow - m_fixedRows);
    m_cells.insert(intRow, QStringList(m_colCount, QString()));
    endInsertRows();
    Changed();
}

void TDataStringGridModel::AddRow() { InsertRow(RowCount()); }

void TDataStringGridModel::ExchangeRows(int From, int To) {
    if (From < m_fixedRows || To < m_fixedRows || From >= RowCount() || To >= RowCount() || From == To) return;
    const int qtFrom = From - m_fixedRows;
    const int qtTo = To - m_fixedRows;
    // Example with one fixed row: From 2 and To 5 are view rows 1 and 4, so the destination passed
    // is 5.
    beginMoveRows({}, qtFrom, qtFrom, {}, qtTo > qtFrom ? qtTo + 1 : qtTo);
    m_cells.move(From, To);
    endMoveRows();
    Changed();
}

QString TDataStringGridModel::CopyRowText(int intRow) const { return Row(intRow).join(u'\t'); }

void TDataStringGridModel::PasteRowText(int intRow, const QString& Text) {
    // A null text does nothing, while an empty one splits into one empty piece that clears the
    // row's first cell.
    if (Text.isNull() || intRow < 0) return;
    const QStringList pieces = Text.split(u'\t');
    // Pieces fill columns from 0, fixed ones included; pieces past the last column are dropped,
    // and cells past the last piece keep their text.
    for (int k = 0; k < pieces.size() && k < m_colCount; ++k) {
        QString piece = pieces[k];
        // Example: the piece "a""b" loses its outer quotes and its doubled quote, becoming a"b.
        if (piece.startsWith(Quote)) {
            piece = piece.mid(1);
            if (piece.endsWith(Quote)) piece.chop(1);
            piece.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        SetCells(k, intRow, piece);
    }
    Changed();
}

QStringList TDataStringGridModel::ExportToFile(const QString& FileName, QChar Delimiter, bool FirstRowHeader) const {
    QStringList lines;
    // The title line comes from the first row, unquoted and without the fixed columns.
    if (FirstRowHeader && RowCount() > 0) lines.append(m_cells[0].mid(m_fixedCols).join(Delimiter));
    for (int r = m_fixedRows; r < RowCount(); ++r) {
        QStringList cells;
        for (int c = m_fixedCols; c < m_colCount; ++c) {
            const QString& cell = m_cells[r][c];
            // Empty cells stay empty, so a row of them is only delimiters; removing those and
            // trimming drops the line. A cell of spaces is quoted and keeps its line.
            cells.append(cell.isEmpty() ? QString() : Quote + cell + Quote);
        }
        const QString line = cells.join(Delimiter);
        QString bare = line;
        bare.remove(Delimiter);
        if (!Trimmed(bare).isEmpty()) lines.append(line);
    }
    if (!FileName.isEmpty()) WriteTextLines(FileName, lines, TextEncoding::Utf16LE);
    return lines;
}

QStringList TDataStringGridModel::ExportToCSV(const QString& FileName, bool FirstRowContainsFieldNames) const {
    return ExportToFile(FileName, u',', FirstRowContainsFieldNames);
}

QString TDataStringGridModel::ImportField(const QString& Line, QChar Delimiter, int Index) {
    bool inQuotes = false;
    int field = 0;
    QString collected;
    // Quotes are kept in the collected text and only flip the state; a delimiter inside quotes
    // belongs to the field.
    for (const QChar c : Line) {
        if (c == Quote) inQuotes = !inQuotes;
        if (c == Delimiter && !inQuotes) {
            if (++field > Index) break;
            continue;
        }
        if (field == Index) collected += c;
    }
    // Example: the line "a,b",c read at Index 0 collects "a,b" and stops at the second comma,
    // giving a,b after unquoting; Index 2 runs out at field 1 and gives empty text.
    if (field < Index) return {};
    // Trimming before unquoting lets spaces around the quotes through; trimming afterwards removes
    // spaces inside them.
    collected = Trimmed(collected);
    if (collected.size() >= 2 && collected.startsWith(Quote) && collected.endsWith(Quote))
        collected = collected.mid(1, collected.size() - 2);
    return Trimmed(collected);
}

void TDataStringGridModel::ImportFromFile(const QString& FileName, QChar Delimiter, bool Append, bool FirstRowHeader) {
    const TextFileContent file = ReadTextLines(FileName);
    // A missing or empty file leaves the grid as it was.
    if (!file.exists || file.lines.isEmpty()) return;
    beginResetModel();
    int start;
    const bool firstDataRowEmpty = RowCount() > m_fixedRows && IsBlank(m_fixedRows);
    if (Append && RowCount() - m_fixedRows > 1 && firstDataRowEmpty) {
        start = RowCount();
    } else {
        // Replacing rebuilds the title row too, so its texts are lost unless FirstRowHeader
        // refills them.
        m_cells.clear();
        for (int r = 0; r < m_fixedRows + 1; ++r) m_cells.append(QStringList(m_colCount, QString()));
        start = m_fixedRows;
    }
    QStringList lines = file.lines;
    if (FirstRowHeader) {
        // Without a title row, the first line is dropped unread.
        if (m_fixedRows > 0)
            for (int c = m_fixedCols; c < m_colCount; ++c)
                m_cells[0][c] = ImportField(lines[0], Delimiter, c - m_fixedCols);
        lines.removeFirst();
    }
    for (int l = 0; l < lines.size(); ++l) {
        const int row = start + l;
        while (RowCount() <= row) m_cells.append(QStringList(m_colCount, QString()));
        // Fixed columns stay empty, and fields are numbered from the first editable column;
        // example: with one fixed column, column 1 takes field 0.
        for (int c = m_fixedCols; c < m_colCount; ++c)
            m_cells[row][c] = ImportField(lines[l], Delimiter, c - m_fixedCols);
    }
    endResetModel();
    Changed();
}

void TDataStringGridModel::ImportFromCSV(const QString& FileName, bool Append) {
    ImportFromFile(FileName, u',', Append, true);
}

void TDataStringGridModel::ResetSortIndicator() {
    // A value of -1 hides the view's arrow until the next title click.
    m_colA = -1;
    emit SortIndicatorChanged();
}

void TDataStringGridModel::TitleClick(int Col) {
    if (SortOnTitleClick == tcNone || m_fixedRows < 1 || Col < 0 || Col >= m_colCount) return;
    m_colA = Col;
    // With tcBoth the stored direction is used and then flipped, so clicks alternate, the first
    // ascending, whichever column is clicked.
    if (SortOnTitleClick == tcAscending) m_ascending = true;
    if (SortOnTitleClick == tcDescending) m_ascending = false;
    Sort(m_colA, m_ascending);
    if (SortOnTitleClick == tcBoth) m_ascending = !m_ascending;
    emit SortIndicatorChanged();
}

int TDataStringGridModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : qMax(0, RowCount() - m_fixedRows);
}

int TDataStringGridModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : m_colCount; }

QVariant TDataStringGridModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.parent().isValid() || Index.row() >= rowCount() || Index.column() >= m_colCount)
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::EditRole) return m_cells[Index.row() + m_fixedRows][Index.column()];
    if (Role == Qt::BackgroundRole && Index.column() < m_fixedCols) return QPalette().button();
    return {};
}

bool TDataStringGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable)) return false;
    QString text = Value.toString();
    // Only CR LF pairs become a space; a lone LF stays.
    if (EOLToSpace) text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    QString& cell = m_cells[Index.row() + m_fixedRows][Index.column()];
    if (cell == text) return true;
    cell = text;
    Changed();
    emit dataChanged(Index, Index);
    return true;
}

QVariant TDataStringGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal && (Role == Qt::DisplayRole || Role == Qt::EditRole)) {
        // Header texts are the title row's cells; without a title row the header is empty.
        if (m_fixedRows > 0 && Section >= 0 && Section < m_colCount) return m_cells[0][Section];
        return {};
    }
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

bool TDataStringGridModel::setHeaderData(int Section, Qt::Orientation Orientation, const QVariant& Value, int Role) {
    if (Orientation != Qt::Horizontal || Role != Qt::EditRole || m_fixedRows < 1 || Section < 0 ||
        Section >= m_colCount)
        return false;
    m_cells[0][Section] = Value.toString();
    emit headerDataChanged(Qt::Horizontal, Section, Section);
    return true;
}

Qt::ItemFlags TDataStringGridModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= m_colCount) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Fixed columns stay selectable but never editable, and setData relies on this to refuse them.
    if (Index.column() >= m_fixedCols) result |= Qt::ItemIsEditable;
    return result;
}
