/*
 * Builds the board's table view and the caption bar above its slot columns. Column widths come in
 * three layers: built-in defaults from defaultColumnWidth, the user's saved widths keyed by
 * SlotLayout::ColumnKey, and the live header; changedColumnWidths keeps only the widths that
 * differ from the defaults. The last (comments) column is stretched to fill the viewport, while
 * m_lastOwnWidth keeps the width the user gave it, so the stretch is never mistaken for a user's
 * choice, and m_filling keeps the stretch's own resize from being taken for the user's.
 * SlotCaptionBar repaints whenever the header or the sideways scroll moves and draws its caption
 * over the slot columns' current viewport positions.
 */
#include "board/ui/BoardView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "board/BoardModel.h"
#include "board/ui/BoardDelegate.h"
#include "widgets/RibbonStyles.h"

namespace {
constexpr int NameWidth = 133;
constexpr int TimeWidth = 75;
constexpr int DateWidth = 75;
constexpr int CommentWidth = 151;
}  // namespace

BoardView::BoardView(QWidget* parent) : QTableView(parent), m_delegate(new BoardDelegate(this)) {
    setObjectName("grdBoard");
    setItemDelegate(m_delegate);
    // Typed text the board refused comes back in a new editor of the same cell, after the warning.
    connect(m_delegate, &BoardDelegate::retypeRequested, this, [this](const QModelIndex& index) {
        // A persistent index, so that if the model is reset before the deferred call runs, isValid
        // fails and no editor opens on a vanished cell.
        const QPersistentModelIndex cell(index);
        // The zero-delay timer runs once control is back in the event loop, after the refusing
        // editor has finished closing.
        QTimer::singleShot(0, this, [this, cell] {
            if (!cell.isValid()) return;
            setCurrentIndex(cell);
            edit(cell);
        });
    });
    // Every trigger, including a change of current cell, opens the editor; showCell switches this
    // off for a moment.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Users cannot drag row heights; setRowHeight alone decides them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    QFont headerFont(QStringLiteral("Tahoma"));
    headerFont.setPixelSize(13);
    header->setFont(headerFont);
    header->setFixedHeight(HeaderHeight);
    header->setMinimumSectionSize(16);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    // Header clicks neither sort nor select a column.
    header->setSectionsClickable(false);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int col, int, int newWidth) { sectionResized(col, newWidth); });
}

void BoardView::setBoardModel(BoardModel* model) {
    m_model = model;
    setModel(model);
}

void BoardView::applyDefaultColumnWidths() {
    if (!m_model) return;
    for (int col = 0; col < m_model->layout().ColumnCount(); ++col)
        horizontalHeader()->resizeSection(col, defaultColumnWidth(col));
}

int BoardView::defaultColumnWidth(int col) const {
    const SlotLayout& layout = m_model->layout();
    if (col == 0) return NameWidth;
    // The time and date are samples whose text is measured in the current locale; the column only
    // grows beyond the built-in 75 when that text or the title needs more room.
    if (col == layout.TimeLeftCol()) return fittingWidth(TimeWidth, col, BoardModel::TimeText(QTime(23, 59, 59)));
    if (col == layout.DateCol()) return fittingWidth(DateWidth, col, BoardModel::DateText(QDate(2026, 12, 28)));
    if (col == layout.CommentCol()) return CommentWidth;
    // Wider only for a title longer than the box (one in another language).
    constexpr int TitleMargin = 8;
    const QString title = m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    // A title 40 pixels wide gives 48; one 20 pixels wide gives 28, which is raised to the tick
    // box width of 32.
    return qMax(TickColumnWidth, horizontalHeader()->fontMetrics().horizontalAdvance(title) + TitleMargin);
}

QHash<QString, int> BoardView::changedColumnWidths() const {
    QHash<QString, int> changed;
    if (!m_model) return changed;
    const SlotLayout& layout = m_model->layout();
    const QList<int> widths = ownColumnWidths();
    // Compares the last column's own width rather than its stretched width, so filling a wide
    // window is never saved as a change.
    for (int col = 0; col < widths.size(); ++col)
        if (widths[col] != defaultColumnWidth(col)) changed.insert(layout.ColumnKey(col), widths[col]);
    return changed;
}

QList<int> BoardView::ownColumnWidths() const {
    QList<int> widths;
    if (!m_model) return widths;
    // Bounded by the header as well, since the header can have fewer sections than the layout has
    // columns.
    for (int col = 0; col < m_model->layout().ColumnCount() && col < horizontalHeader()->count(); ++col)
        widths << (col == lastColumn() ? lastColumnOwnWidth() : columnWidth(col));
    return widths;
}

// -1 without a model; every caller checks for a negative value before using it.
int BoardView::lastColumn() const { return m_model ? m_model->layout().CommentCol() : -1; }

int BoardView::lastColumnOwnWidth() const {
    // -1 means the user has never resized the last column, so its current width stands in as its
    // own width.
    if (m_lastOwnWidth >= 0) return m_lastOwnWidth;
    return lastColumn() >= 0 ? columnWidth(lastColumn()) : 0;
}

void BoardView::sectionResized(int col, int newWidth) {
    // Ignores the resize that fillWithLastColumn makes itself.
    if (m_filling) return;
    // Only a resize of the last column itself records its own width; a resize of any other column
    // just changes the free space it fills.
    if (col == lastColumn()) m_lastOwnWidth = newWidth;
    fillWithLastColumn();
}

void BoardView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fillWithLastColumn();
}

void BoardView::fillWithLastColumn() {
    const int last = lastColumn();
    QHeaderView* header = horizontalHeader();
    if (last < 0 || last >= header->count()) return;
    // Header length minus the last section is the width taken by every other column.
    const int others = header->length() - header->sectionSize(last);
    // With a 900 pixel viewport, 700 pixels of other columns and an own width of 151, the last
    // column becomes 200; with 800 pixels of other columns it stays at 151 and the view scrolls
    // sideways.
    const int width = qMax(lastColumnOwnWidth(), viewport()->width() - others);
    // Leaves early when nothing changes, which also ends the resize, sectionResized, fill cycle.
    if (width == header->sectionSize(last)) return;
    m_filling = true;
    header->resizeSection(last, width);
    m_filling = false;
}

void BoardView::applyColumnWidths(const QHash<QString, int>& widths) {
    if (!m_model) return;
    const SlotLayout& layout = m_model->layout();
    // Keys the layout does not have are ignored, and columns without a key in the hash keep their
    // width.
    for (int col = 0; col < layout.ColumnCount() && col < horizontalHeader()->count(); ++col)
        if (const auto found = widths.constFind(layout.ColumnKey(col)); found != widths.cend())
            horizontalHeader()->resizeSection(col, *found);
}

// The built-in width, or more when the locale's longest time or date, or the column's title, would
// not fit in it.
int BoardView::fittingWidth(int builtIn, int col, const QString& sample) const {
    constexpr int Padding = 14;
    const int text = fontMetrics().horizontalAdvance(sample) + Padding;
    // The header's size hint covers the column title, so a translated title longer than the sample
    // text widens the column too.
    const int heading = horizontalHeader()->sectionSizeHint(col) + Padding;
    // A sample measuring 60 pixels gives 74, under the built-in 75, so 75 is kept; one measuring
    // 70 gives 84.
    return qMax(builtIn, qMax(text, heading));
}

void BoardView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_model) return;
    const int columns = m_model->columnCount();
    // With no columns the range below would end at -1.
    if (columns == 0) return;
    // Makes the header read the translated titles again before the widths are measured.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, columns - 1);
    for (int col = 0; col < columns && col < horizontalHeader()->count(); ++col)
        horizontalHeader()->resizeSection(col, qMax(columnWidth(col), defaultColumnWidth(col)));
}

void BoardView::setRowHeight(int pixels) {
    // A height of 0 with a font 16 pixels high gives rows 16 pixels high.
    const int height = qMax(pixels, fontMetrics().height());
    // Keeps the header's minimum at or below the chosen height, so the default size set below is
    // not pushed back up by the minimum.
    verticalHeader()->setMinimumSectionSize(qMin(height, 16));
    verticalHeader()->setDefaultSectionSize(height);
}

void BoardView::applyLook(const RibbonLook& look) {
    // The delegate's box outline is the grid line colour darkened by 30 percent.
    m_delegate->setBoxColour(look.gridLine.darker(130));
    setStyleSheet(QStringLiteral("QTableView#grdBoard { gridline-color: %1; background: %2; color: %3; }"
                                 "QTableView#grdBoard QHeaderView::section { background: %4; color: %5;"
                                 " border: none; border-right: 1px solid %1; border-bottom: 1px solid %1; }")
                      .arg(look.gridLine.name(), look.gridBase.name(), look.gridText.name(), look.gridHeader.name(),
                           look.gridHeaderText.name()));
    // Repaints the cells so the delegate's new box colour appears at once.
    viewport()->update();
}

void BoardView::showCell(const QModelIndex& index) {
    const EditTriggers triggers = editTriggers();
    // Current-cell changes are one of the edit triggers, so without this pause setCurrentIndex
    // would open an editor.
    setEditTriggers(NoEditTriggers);
    setCurrentIndex(index);
    scrollTo(index);
    setEditTriggers(triggers);
}

SlotCaptionBar::SlotCaptionBar(BoardView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName("lblWillReturnAt");
    setProperty(RibbonStyles::WindowTextProperty, true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    auto repaint = [this] { update(); };
    // Each of these moves the slot columns on screen, so the caption has to be drawn again.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize SlotCaptionBar::sizeHint() const { return {200, fontMetrics().height() + 8}; }

QRect SlotCaptionBar::captionRect() const {
    const BoardModel* model = m_view->boardModel();
    // An empty rectangle tells paintEvent to draw nothing.
    if (!model || model->layout().SlotCount() == 0) return {};
    const QHeaderView* header = m_view->horizontalHeader();
    const SlotLayout& layout = model->layout();
    const int first = header->sectionViewportPosition(SlotLayout::FirstSlotCol);
    // The slots end just before the "Time left" column, so the caption's right edge is the end of
    // the column before it.
    const int last =
        header->sectionViewportPosition(layout.TimeLeftCol() - 1) + header->sectionSize(layout.TimeLeftCol() - 1);
    // Header positions are in the view's viewport coordinates, so they are shifted by where that
    // viewport starts inside this widget.
    return QRect(viewportLeft() + first, 0, last - first, height());
}

void SlotCaptionBar::setTextColour(const QColor& colour) {
    m_textColour = colour;
    update();
}

// Mapped through global coordinates because this bar and the viewport sit in different parents.
int SlotCaptionBar::viewportLeft() const { return mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x(); }

void SlotCaptionBar::paintEvent(QPaintEvent*) {
    const QRect area = captionRect();
    if (area.isEmpty()) return;
    QPainter painter(this);
    // Clipped to the viewport's width so a caption scrolled out of view is not drawn beside the
    // board.
    painter.setClipRect(QRect(viewportLeft(), 0, m_view->viewport()->width(), height()));
    painter.setPen(m_textColour);
    // Indented 4 pixels from the first slot column's edge.
    painter.drawText(area.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tr("Will return at"));
}
