/*
 * Implements the record grid, its tick-box row indicator and its check-box delegate. Ticks are
 * held as a set of 64-bit row keys taken from the model, so the indicator paints them and
 * Shift-click ranges extend them across model resets. Each look-up slot pairs a combo box with a
 * column name and a reader. The reader runs lazily through LookupList, which fills the list that
 * PlaceLookup loads into the drop-down and the key-to-name hash that ShownText uses for painting.
 * PlaceLookup re-runs after every change of current cell, scroll and resize, so the bound combo
 * stays over the focused cell.
 */
#include "datamanager/ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "data/QueryTableModel.h"
#include "util/Errors.h"

namespace {

// Remembered across windows for the program's lifetime: the table (or statement) and the record of
// the last click on a cell or a tick.
struct LastClick {
    QString source;
    QVariant key;
};
// The function-local static is created on first use and shared by every grid, so a Shift-click can
// only extend from a click made in a grid showing the same SQL.
LastClick& Remembered() {
    static LastClick last;
    return last;
}

// The row indicator: a tick box per record; a click ticks or unticks it.
class TRowIndicator : public QHeaderView {
public:
    TRowIndicator(TDataGrid* Grid) : QHeaderView(Qt::Vertical, Grid), m_grid(Grid) {
        setObjectName(QStringLiteral("RowIndicator"));
        setSectionsClickable(true);
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(17);
        setMinimumWidth(22);
    }

protected:
    QSize sizeHint() const override { return {22, QHeaderView::sizeHint().height()}; }
    void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override {
        QStyleOptionHeader header;
        initStyleOption(&header);
        header.rect = Rect;
        style()->drawControl(QStyle::CE_HeaderSection, &header, Painter, this);
        QStyleOptionButton box;
        // The default-constructed option only supplies the style's indicator size; the rectangle
        // is then centred on the section.
        box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, this);
        box.rect.moveCenter(Rect.center());
        box.state = QStyle::State_Enabled | (m_grid->IsTicked(Section) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, Painter, this);
    }

private:
    TDataGrid* m_grid;
};

}  // namespace

void TCheckBoxDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    const QVariant state = Index.data(Qt::CheckStateRole);
    if (!state.isValid()) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    QStyleOptionViewItem item = Option;
    initStyleOption(&item, Index);
    // The check indicator and text are removed so the base control draws only the background and
    // selection, and the box drawn below is the only mark.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    item.text.clear();
    const QWidget* widget = Option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, Painter, widget);
    // The style's check mark is made for a square: the box is as high as the cell, in its middle.
    QStyleOptionButton box;
    // For a 17-pixel row the side is 15; for a cell 6 pixels high it is held at 8.
    const int side = qMax(8, Option.rect.height() - 2);
    box.rect = QRect(0, 0, side, side);
    box.rect.moveCenter(Option.rect.center());
    const auto check = Qt::CheckState(state.toInt());
    box.state = check == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (check != Qt::PartiallyChecked) box.state |= QStyle::State_Enabled;  // NULL is drawn greyed
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, Painter, widget);
}

void TCheckBoxDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const {
    QStyledItemDelegate::initStyleOption(Option, Index);
    // Only items that have display text are rewritten, so a look-up column paints the name while
    // the model still holds the key.
    if (const auto* grid = qobject_cast<const TDataGrid*>(parent());
        grid && (Option->features & QStyleOptionViewItem::HasDisplay))
        Option->text = grid->ShownText(Index);
}

bool TCheckBoxDelegate::editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                                    const QModelIndex& Index) {
    // Returning false for check-state cells keeps the base delegate from toggling them a second
    // time after mousePressEvent has already toggled them.
    if (Index.data(Qt::CheckStateRole).isValid()) return false;
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}

TDataGrid::TDataGrid(QWidget* Parent) : QTableView(Parent) {
    setObjectName(QStringLiteral("DBGrid1"));
    setProperty("tag", -1);  // the titles are the table's column names
    setVerticalHeader(new TRowIndicator(this));
    setItemDelegate(new TCheckBoxDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(true);
    verticalHeader()->setDefaultSectionSize(17);
    QHeaderView* titles = horizontalHeader();
    titles->setFixedHeight(24);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setCursor(Qt::PointingHandCursor);
    // The default header wiring would select a whole column or row on press and on drag; cutting
    // it leaves title clicks to the window and row clicks to ticking.
    disconnect(titles, &QHeaderView::sectionPressed, this, &QTableView::selectColumn);
    disconnect(titles, &QHeaderView::sectionEntered, this, nullptr);
    connect(titles, &QHeaderView::sectionClicked, this, &TDataGrid::TitleClicked);
    disconnect(verticalHeader(), &QHeaderView::sectionPressed, this, &QTableView::selectRow);
    disconnect(verticalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
        const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
        // A plain click flips the tick, while a Shift-click leaves it to ExtendRange. With
        // MultiSelect off, a click only records itself as the anchor for the next Shift-click.
        if (MultiSelect && !(keys & Qt::ShiftModifier)) SetTicked(row, !IsTicked(row));
        ExtendRange(row, keys);
    });
    for (int i = 0; i < LookupCount; ++i) {
        // The combos are children of the viewport so that visualRect coordinates can be used as
        // their geometry as they are.
        m_lookups[i] = new QComboBox(viewport());
        m_lookups[i]->setObjectName(QStringLiteral("DBLookupComboBox%1").arg(i + 1));
        m_lookups[i]->hide();
        connect(m_lookups[i], &QComboBox::activated, this, [this, i] { LookupChosen(i); });
    }
}

void TDataGrid::SetDataModel(QueryTableModel* Model) {
    m_model = Model;
    setModel(Model);
    // After a reset, the cell a combo sat over may be gone, so every combo is hidden. The
    // indicator is repainted because the same keys may now sit on other rows.
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        for (QComboBox* combo : m_lookups) combo->hide();
        verticalHeader()->viewport()->update();
    });
}

QVariant TDataGrid::KeyOf(int Row) const { return m_model ? m_model->RowKey(Row) : QVariant(); }

bool TDataGrid::IsTicked(int Row) const {
    const QVariant key = KeyOf(Row);
    // A row without a valid key can never show a tick, and SetTicked ignores it the same way.
    return key.isValid() && m_ticked.contains(key.toLongLong());
}

void TDataGrid::SetTicked(int Row, bool Ticked) {
    const QVariant key = KeyOf(Row);
    if (!key.isValid()) return;
    if (Ticked)
        m_ticked.insert(key.toLongLong());
    else
        m_ticked.remove(key.toLongLong());
    verticalHeader()->viewport()->update();
}

void TDataGrid::ClearTicks() {
    m_ticked.clear();
    verticalHeader()->viewport()->update();
}

QList<int> TDataGrid::TickedRows() const {
    QList<int> rows;
    if (!m_model) return rows;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (IsTicked(r)) rows.append(r);
    return rows;
}

QList<QVariant> TDataGrid::TickedKeys() const {
    QList<QVariant> keys;
    for (const qint64 key : m_ticked) keys.append(key);
    // Keys are sorted ascending by value, so ticks of 7 and 3 come back as [3, 7], whatever order
    // the set holds them in.
    std::sort(keys.begin(), keys.end(),
              [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
    return keys;
}

void TDataGrid::BindLookup(int Index, const QString& Column, ListReader Reader) {
    QComboBox* combo = m_lookups[Index];
    combo->clear();
    m_lookupColumns[Index] = Column;
    m_lookupReaders[Index] = std::move(Reader);
    // Clearing the list and the names makes the new reader run on the next LookupList call, not
    // now.
    m_lookupLists[Index].clear();
    m_lookupNames[Index].clear();
    combo->hide();
}

const QList<QPair<qint64, QString>>& TDataGrid::LookupList(int Index) const {
    if (m_lookupReaders[Index]) {
        // The reader is taken out before it runs, so it runs once even if it throws. After an
        // AppError the list stays empty, and the drop-down and names stay empty until the column
        // is bound again.
        const ListReader reader = std::exchange(const_cast<ListReader&>(m_lookupReaders[Index]), nullptr);
        try {
            m_lookupLists[Index] = reader();
        } catch (const AppError& error) {
            // const_cast is needed because this is reached from const painting paths through
            // ShownText.
            emit const_cast<TDataGrid*>(this)->LookupFailed(error);
        }
        for (const auto& [key, name] : std::as_const(m_lookupLists[Index])) m_lookupNames[Index].insert(key, name);
    }
    return m_lookupLists[Index];
}

void TDataGrid::FitColumnsToContents() {
    if (!m_model) return;
    // With a 600-pixel viewport the cap is 200; below 360 pixels the cap stays at 120.
    const int most = qMax(120, viewport()->width() / 3);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int wanted = qMax(horizontalHeader()->sectionSizeHint(c), sizeHintForColumn(c));
        // Columns are only ever widened, never narrowed, so widths the user set wider are kept.
        if (wanted > columnWidth(c)) setColumnWidth(c, qMin(wanted, most));
    }
}

QString TDataGrid::ShownText(const QModelIndex& Index) const {
    const QString text = Index.data(Qt::DisplayRole).toString();
    const int bound = Index.isValid() ? BoundLookup(Index.column()) : -1;
    // Empty text is returned as is, so a NULL key is not looked up.
    if (bound < 0 || text.isEmpty()) return text;
    LookupList(bound);
    bool isKey = false;
    const qint64 key = m_model->StoredValue(Index.row(), Index.column()).toLongLong(&isKey);
    // A stored key of 5 with names {5: "Oslo"} shows "Oslo". A key missing from the list, or a
    // value that is not a number, falls back to the model's text.
    return isKey ? m_lookupNames[bound].value(key, text) : text;
}

void TDataGrid::UnbindLookups() {
    for (int i = 0; i < LookupCount; ++i) {
        m_lookups[i]->clear();
        m_lookups[i]->hide();
        m_lookupColumns[i].clear();
        m_lookupReaders[i] = nullptr;
        m_lookupLists[i].clear();
        m_lookupNames[i].clear();
    }
}

int TDataGrid::BoundLookup(int Column) const {
    if (!m_model || Column < 0) return -1;
    const QString name = m_model->ColumnName(Column);
    for (int i = 0; i < LookupCount; ++i)
        if (!m_lookupColumns[i].isEmpty() && m_lookupColumns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TDataGrid::PlaceLookup() {
    const QModelIndex current = currentIndex();
    const int bound = current.isValid() ? BoundLookup(current.column()) : -1;
    for (int i = 0; i < LookupCount; ++i)
        if (i != bound) m_lookups[i]->hide();
    if (bound < 0) return;
    QComboBox* combo = m_lookups[bound];
    const QRect cell = visualRect(current);
    // When the focused cell is scrolled out of view the combo is hidden rather than placed at the
    // edge.
    if (!cell.intersects(viewport()->rect())) {
        combo->hide();
        return;
    }
    // The drop-down is filled only while empty, which triggers the lazy read the first time it is
    // shown.
    if (combo->count() == 0)
        for (const auto& [key, name] : LookupList(bound)) combo->addItem(name, key);
    combo->setGeometry(cell);
    // findData gives -1 when the stored key is not in the list, which leaves the combo showing
    // nothing.
    combo->setCurrentIndex(combo->findData(m_model->StoredValue(current.row(), current.column())));
    combo->show();
}

void TDataGrid::LookupChosen(int Index) {
    const QModelIndex current = currentIndex();
    // The activation is dropped if the focused cell has since moved off the column this combo is
    // bound to.
    if (!current.isValid() || BoundLookup(current.column()) != Index) return;
    m_model->setData(current, m_lookups[Index]->currentData(), QueryTableModel::StoredRole);
}

void TDataGrid::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    QTableView::currentChanged(Current, Previous);
    PlaceLookup();
}

void TDataGrid::scrollContentsBy(int Dx, int Dy) {
    QTableView::scrollContentsBy(Dx, Dy);
    PlaceLookup();
}

void TDataGrid::resizeEvent(QResizeEvent* Event) {
    QTableView::resizeEvent(Event);
    PlaceLookup();
}

void TDataGrid::CommitEditor() {
    QWidget* editor = QApplication::focusWidget();
    // The focus widget counts as the open editor only while the view is editing and the widget
    // sits inside the viewport.
    if (state() != QAbstractItemView::EditingState || !editor || !viewport()->isAncestorOf(editor)) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDataGrid::CancelEditor() {
    QWidget* editor = QApplication::focusWidget();
    if (state() != QAbstractItemView::EditingState || !editor || !viewport()->isAncestorOf(editor)) return;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TDataGrid::ToggleCheckBox(const QModelIndex& Index) {
    if (!m_model || !Index.isValid() || !m_model->IsCheckBoxColumn(Index.column())) return false;
    const bool on = Index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // A NULL cell, drawn as partially checked, becomes Checked, and so does any value other than
    // Checked.
    return m_model->setData(Index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void TDataGrid::mousePressEvent(QMouseEvent* Event) {
    const QModelIndex index = indexAt(Event->position().toPoint());
    QTableView::mousePressEvent(Event);
    if (!index.isValid() || Event->button() != Qt::LeftButton) return;
    // The toggle happens on the press, not on release, because the delegate ignores clicks on
    // these cells.
    if (m_model && m_model->IsCheckBoxColumn(index.column())) ToggleCheckBox(index);
    ExtendRange(index.row(), Event->modifiers());
    emit CellClicked(index);
}

// With Shift held, ticks the records from the one clicked last (in the same table, and still
// shown) to this one; then remembers this click for the next.
void TDataGrid::ExtendRange(int Row, Qt::KeyboardModifiers Modifiers) {
    if (!m_model) return;
    LastClick& last = Remembered();
    if (MultiSelect && (Modifiers & Qt::ShiftModifier)) {
        // The anchor counts only when the last click was on the same SQL and its key is still
        // among the rows read; otherwise only Row is ticked.
        const int anchor = last.source == m_model->SQL() ? m_model->RowOfKey(last.key) : -1;
        const int from = anchor < 0 ? Row : qMin(anchor, Row);
        // With the anchor at row 2, clicking row 5 ticks rows 2 to 5, and clicking row 1 ticks
        // rows 1 and 2.
        const int to = anchor < 0 ? Row : qMax(anchor, Row);
        for (int r = from; r <= to; ++r) SetTicked(r, true);
    }
    // The click is remembered even without Shift, so it becomes the anchor for the next range.
    last = {m_model->SQL(), KeyOf(Row)};
}

void TDataGrid::keyPressEvent(QKeyEvent* Event) {
    const QModelIndex current = currentIndex();
    // All three shortcuts apply only while no cell editor is open, so Space, typing and Enter
    // inside an editor behave normally.
    if (current.isValid() && m_model && state() != QAbstractItemView::EditingState) {
        if (Event->key() == Qt::Key_Space && m_model->IsCheckBoxColumn(current.column())) {
            ToggleCheckBox(current);
            return;
        }
        const int bound = BoundLookup(current.column());
        // A printable key is replayed into the bound drop-down, so typing on a look-up cell goes
        // to the combo instead of opening a text editor.
        if (bound >= 0 && !Event->text().isEmpty() && Event->key() != Qt::Key_Tab && Event->text()[0].isPrint()) {
            QComboBox* combo = m_lookups[bound];
            combo->setFocus();
            QKeyEvent copy(Event->type(), Event->key(), Event->modifiers(), Event->text());
            QApplication::sendEvent(combo, &copy);
            return;
        }
        if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
            // Enter moves to the next cell as Tab does, instead of starting an edit.
            const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Event->modifiers());
            if (next.isValid()) setCurrentIndex(next);
            return;
        }
    }
    QTableView::keyPressEvent(Event);
}
