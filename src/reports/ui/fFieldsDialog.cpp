/*
 * Lets the user choose the fields a report is sorted by and put them in order. TfrmFieldsDialog
 * fills a TFieldList with one entry per column, selects those named in the current sort text, and
 * reads the selected ones back in list order. TFieldList moves one entry per drag. startDrag
 * records the dragged row, the drag events track the target row that FieldDelegate marks with a
 * red line, and the drop takes the entry out and inserts it at the target. m_dragged and
 * m_dropTarget hold the drag state and are reset when exec returns.
 */
#include "reports/ui/fFieldsDialog.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "reports/ReportSql.h"
#include "util/FieldTitles.h"

namespace {

// The drag carries only the source row as text. dragEnterEvent refuses anything without this
// format, so drags from other widgets never reach the drop handling.
const QString kDragFormat = QStringLiteral("application/x-presenzo-sort-field");

// Draws an entry: the selection colour behind a selected one, the text 3 pixels in from the left
// and top, and the red line across the drop target.
class FieldDelegate : public QStyledItemDelegate {
public:
    explicit FieldDelegate(TFieldList* list) : QStyledItemDelegate(list), m_list(list) {}

    // Every row gets the list's EntryHeight, which the dialog also uses to size the list to whole
    // entries.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_list->EntryHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(3, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
        if (index.row() != m_list->DropTargetIndex()) return;
        // The line marks where lbFieldsDragDrop will put the entry. An entry dragged from above
        // the target ends up after it, so the line is on the bottom edge; otherwise it is on the
        // top edge. Example: rows A B C D, A dropped on C gives B C A D, so the line is under C.
        const int y = m_list->DraggedIndex() >= 0 && m_list->DraggedIndex() < index.row() ? option.rect.bottom() - 1
                                                                                          : option.rect.top() + 2;
        painter->setPen(QPen(Qt::red, 2));
        painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    }

private:
    TFieldList* m_list;
};

}  // namespace

TFieldList::TFieldList(QWidget* parent) : QListWidget(parent) {
    // Moving is done by the drag handlers below, so the built-in drop indicator is off and the
    // delegate draws its own line.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setUniformItemSizes(true);
    setItemDelegate(new FieldDelegate(this));
}

// The height of a capital and a descender plus 5 pixels; the delegate uses 3 of them as its top
// inset.
int TFieldList::EntryHeight() const { return fontMetrics().boundingRect(QStringLiteral("Ay")).height() + 5; }

void TFieldList::lbFieldsStartDrag() {
    m_dragged = currentRow();
    // Clears the current index without touching the selection, so starting a drag does not change
    // which entries are selected.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Repaints only the old and the new target row. A value of -1 or a row past the end means no
// target and is skipped.
void TFieldList::SetDropTarget(int Index) {
    if (Index == m_dropTarget) return;
    const int previous = m_dropTarget;
    m_dropTarget = Index;
    for (int row : {previous, Index})
        if (row >= 0 && row < count()) viewport()->update(visualItemRect(item(row)));
}

void TFieldList::lbFieldsDragOver(const QPoint& Pos) { SetDropTarget(indexAt(Pos).row()); }

void TFieldList::lbFieldsDragDrop(const QPoint& Pos) {
    if (m_dragged < 0 || m_dragged >= count()) return;
    const QModelIndex target = indexAt(Pos);
    // A drop below the last entry moves it to the end. takeItem shifts later rows up by one before
    // the insert at to, which puts an entry dragged downwards after its target.
    const int to = target.isValid() ? target.row() : count() - 1;
    QListWidgetItem* moved = item(m_dragged);
    // takeItem drops the item's selection, so the state is saved here and restored after the
    // insert.
    const bool selected = moved->isSelected();
    takeItem(m_dragged);
    insertItem(to, moved);
    moved->setSelected(selected);
    setCurrentRow(to, QItemSelectionModel::NoUpdate);
}

void TFieldList::EndDrag() {
    m_dragged = -1;
    SetDropTarget(-1);
}

void TFieldList::startDrag(Qt::DropActions) {
    lbFieldsStartDrag();
    if (m_dragged < 0) return;
    auto* data = new QMimeData;
    data->setData(kDragFormat, QByteArray::number(m_dragged));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec blocks until the drop or cancel. The supported actions passed in are ignored and only a
    // move is offered.
    drag->exec(Qt::MoveAction);
    // Runs after both a drop and a cancel, so neither the mark nor the dragged row outlives the
    // drag.
    EndDrag();
}

void TFieldList::dragEnterEvent(QDragEnterEvent* event) {
    // Only entries of this list are dragged here; a drop moves nothing unless this list started it.
    if (event->mimeData()->hasFormat(kDragFormat))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFieldList::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
    lbFieldsDragOver(event->position().toPoint());
}

void TFieldList::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropTarget(-1);
    QListWidget::dragLeaveEvent(event);
}

void TFieldList::dropEvent(QDropEvent* event) {
    // Moves the row in m_dragged, not the row carried in the payload.
    lbFieldsDragDrop(event->position().toPoint());
    event->acceptProposedAction();
    SetDropTarget(-1);
}

TfrmFieldsDialog::TfrmFieldsDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("frmFieldsDialog");
    setWindowTitle(tr("Select Fields to Sort By"));
    Label1 = new QLabel(tr("Sort by:"), this);
    Label1->setObjectName("Label1");
    lbFields = new TFieldList(this);
    lbFields->setObjectName("lbFields");
    Label1->setBuddy(lbFields);
    OKBtn = new QPushButton(tr("&OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto* list = new QVBoxLayout;
    list->addWidget(Label1);
    list->addWidget(lbFields);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);

    // Whole entries only: the list is as high as its entries plus the frame.
    const int entry = lbFields->EntryHeight();
    // Room for twelve whole entries plus 8 pixels of frame; for example, an entry height of 20
    // gives 248.
    lbFields->setFixedHeight(12 * entry + 8);
    lbFields->setMinimumWidth(240);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Each entry shows the column's title; the name the sort text uses is its data and its hint.
void TfrmFieldsDialog::SetFields(const QStringList& Fields) {
    lbFields->clear();
    for (const QString& name : Fields) {
        // The entry shows the column's title. The column name is kept in UserRole, which
        // SelectSortFields matches and SortText returns.
        auto* entry = new QListWidgetItem(FieldTitle(name), lbFields);
        entry->setData(Qt::UserRole, name);
        entry->setToolTip(name);
    }
}

void TfrmFieldsDialog::SelectSortFields(const QString& SortText) {
    // Earlier selections are not cleared and entries are not reordered. Each name selects only the
    // first entry that matches it.
    for (const QString& name : SplitSortText(SortText)) {
        for (int row = 0; row < lbFields->count(); ++row) {
            QListWidgetItem* entry = lbFields->item(row);
            if (entry->data(Qt::UserRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
                entry->setSelected(true);
                break;
            }
        }
    }
}

// The order is the list's order after any dragging, not the order in which entries were selected.
// With nothing selected the text is empty.
QString TfrmFieldsDialog::SortText() const {
    QStringList names;
    for (int row = 0; row < lbFields->count(); ++row)
        if (lbFields->item(row)->isSelected()) names << lbFields->item(row)->data(Qt::UserRole).toString();
    return names.join(QLatin1Char(','));
}

void TfrmFieldsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base show, so rect() has its final size. The dialog is centred on the owner's
    // top-level window, not on the owner widget.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
}
