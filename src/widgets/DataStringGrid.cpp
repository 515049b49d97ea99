/*
 * Wires a table view to its own TDataStringGridModel and converts between grid rows, which count
 * the fixed title row, and view rows, which start below it. Header signals go into the model
 * (title clicks sort, dragged titles move model columns), and model resets, row inserts and
 * removals and sort-indicator changes come back into UpdateSortIndicator. Both event and
 * keyPressEvent call AddRowAtEndIfWanted before the base view moves the cursor.
 */
#include "widgets/DataStringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>
#include <algorithm>

#include "settings/IniFile.h"

// The grid owns its model as a child object; the header shows only while the model has a title
// row, and modelReset rechecks this after SetFixedRows.
TDataStringGrid::TDataStringGrid(QWidget* Parent) : QTableView(Parent), m_model(new TDataStringGridModel(this)) {
    setModel(m_model);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(true);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setVisible(m_model->FixedRows() > 0);
    // A title press selects its column only in grids whose titles do not sort: selecting would
    // open the editor of the column's first cell and take the mouse from the title.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, &QTableView::selectColumn);
    // Drops every sectionEntered connection to this view, so dragging across titles reaches no
    // handler here.
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        if (m_model->SortOnTitleClick == tcNone) selectColumn(col);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { m_model->TitleClick(col); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { MoveDraggedColumn(from, to); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { emit OnColWidthsChanged(this); });
    connect(m_model, &TDataStringGridModel::SortIndicatorChanged, this, &TDataStringGrid::UpdateSortIndicator);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        horizontalHeader()->setVisible(m_model->FixedRows() > 0);
        UpdateSortIndicator();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TDataStringGrid::UpdateSortIndicator);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TDataStringGrid::UpdateSortIndicator);
    UpdateSortIndicator();
}

// The arrow shows once the grid holds more than two rows below its title.
void TDataStringGrid::UpdateSortIndicator() {
    QHeaderView* header = horizontalHeader();
    const bool show = m_model->FixedRows() > 0 && m_model->SortOnTitleClick != tcNone &&
                      m_model->RowCount() > m_model->FixedRows() + 2 && m_model->SortArrowColumn() >= 0;
    header->setSortIndicatorShown(show);
    if (show)
        header->setSortIndicator(m_model->SortArrowColumn(),
                                 m_model->Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Example: with one fixed row, view row 0 is grid row 1; with no current cell the first row below
// the title is reported.
int TDataStringGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + m_model->FixedRows() : m_model->FixedRows();
}

int TDataStringGrid::Col() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : m_model->FixedCols();
}

void TDataStringGrid::SetCurrentCell(int Col, int Row) {
    // A title row gives view row -1, an invalid index, so the view is left with no current cell.
    setCurrentIndex(m_model->index(Row - m_model->FixedRows(), Col));
}

void TDataStringGrid::CopyRow(int intRow) { QApplication::clipboard()->setText(m_model->CopyRowText(intRow)); }

void TDataStringGrid::PasteRow(int intRow) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    m_model->PasteRowText(intRow, QApplication::clipboard()->text());
}

void TDataStringGrid::SaveColWidths(const QString& sIniFile) const {
    IniFile ini(sIniFile);
    for (int c = 0; c < m_model->ColCount(); ++c)
        ini.writeInteger(objectName(), QStringLiteral("ColWidth%1").arg(c), columnWidth(c));
    ini.updateFile();
}

void TDataStringGrid::LoadColWidths(const QString& sIniFile) {
    const IniFile ini(sIniFile);
    for (int c = 0; c < m_model->ColCount(); ++c)
        setColumnWidth(c, ini.readInteger(objectName(), QStringLiteral("ColWidth%1").arg(c), columnWidth(c)));
}

void TDataStringGrid::AddRowAtEndIfWanted(int Key) {
    // Both tests use grid rows, so atEnd holds on the model's last row whether or not a title row
    // exists; Tab counts only from the last column.
    const bool atEnd = Row() == m_model->RowCount() - 1;
    const bool wants = Key == Qt::Key_Down || (Key == Qt::Key_Tab && Col() == m_model->ColCount() - 1);
    if (!atEnd || !wants) return;
    bool add = m_model->NewRowOnKeyDown == kdAlways;
    if (m_model->NewRowOnKeyDown == kdLastRowNotEmpty) {
        const QStringList cells = m_model->Row(Row());
        // Example: a last row of empty cells adds nothing, while one holding a single space adds a
        // row, since cells are not trimmed here.
        add = std::any_of(cells.begin(), cells.end(), [](const QString& cell) { return !cell.isEmpty(); });
    }
    if (add) m_model->AddRow();
}

void TDataStringGrid::keyPressEvent(QKeyEvent* Event) {
    // Runs before the base handler, so Down on the last row moves into the row just added instead
    // of staying put.
    AddRowAtEndIfWanted(Event->key());
    QTableView::keyPressEvent(Event);
}

// Tab never reaches keyPressEvent: the widget hands it to focusNextPrevChild first.
bool TDataStringGrid::event(QEvent* Event) {
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Tab)
        AddRowAtEndIfWanted(Qt::Key_Tab);
    return QTableView::event(Event);
}

void TDataStringGrid::SetColumnsDraggable(bool Draggable) { horizontalHeader()->setSectionsMovable(Draggable); }

// A dragged title moves the column in the grid itself, so that the cells keep their order on screen.
void TDataStringGrid::MoveDraggedColumn(int From, int To) {
    QHeaderView* header = horizontalHeader();
    // Blocking the header keeps moveSection from emitting sectionMoved and calling this method
    // again.
    const QSignalBlocker blocker(header);
    // The header's own move is undone first, so visual and logical order stay equal; the model's
    // move then reorders the cells and the view follows its move signals. Example: dragging title
    // 1 to 3 puts its cells in model column 3.
    header->moveSection(To, From);
    m_model->MoveColumn(From, To);
}
