/*
 * Paints and edits the board's cells: cells that answer the check-state role are drawn by hand as
 * a pin or an empty rounded box, and they toggle through editorEvent; all other cells use the base
 * delegate's painting. createEditor chooses a time editor, a date editor or a frameless line
 * editor by column and data type, and setEditorData/setModelData move values between that editor
 * and the model. When the model refuses typed text in an editable cell, setModelData keeps the
 * text and its cell and emits retypeRequested. The next setEditorData on that cell puts the kept
 * text back once.
 */
#include "board/ui/BoardDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeEdit>
#include <QToolTip>
#include <utility>

#include "board/BoardModel.h"
#include "board/ui/DateCellEditor.h"
#include "util/PlainText.h"
#include "widgets/Icons.h"

namespace {
constexpr int PinSize = 18;
constexpr int EmptyBoxSize = 14;

// Any valid check-state value marks a tick cell, and that decides the path taken in painting,
// editing and tool tips.
bool isTickCell(const QModelIndex& index) { return index.data(Qt::CheckStateRole).isValid(); }

// Null when the model is no BoardModel; the column-specific editors are then never offered.
const BoardModel* boardOf(const QModelIndex& index) { return qobject_cast<const BoardModel*>(index.model()); }
}  // namespace

BoardDelegate::BoardDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_pin(presenzoPixmap(QStringLiteral("pin"), QSize(PinSize, PinSize))) {}

void BoardDelegate::setBoxColour(const QColor& box) { m_boxColour = box; }

void BoardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem plain(option);
    // Selection and focus are cleared so a selected cell is drawn like any other.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (!isTickCell(index)) {
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    // The base painter is skipped for tick cells, so the row's background has to be filled here
    // before the box or pin.
    if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid())
        painter->fillRect(option.rect, background.value<QBrush>());
    paintTickBox(painter, plain, index);
}

void BoardDelegate::paintTickBox(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QRect cell = option.rect;
    if (index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked) {
        // The pin is centred one pixel right and down: a cell centred at (50,20) gets the 18-pixel
        // pin at (42,12).
        const QRect target(cell.center().x() - PinSize / 2 + 1, cell.center().y() - PinSize / 2 + 1, PinSize, PinSize);
        painter->drawPixmap(target, m_pin);
        return;
    }
    const bool editable = index.flags() & Qt::ItemIsUserCheckable;
    QColor box = m_boxColour;
    // A box the user cannot tick is drawn faint, at alpha 90 of 255.
    if (!editable) box.setAlpha(90);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(box, 1));
    // A locked box is an outline over the row's own background.
    painter->setBrush(editable ? QBrush(QColor(255, 255, 255, 160)) : QBrush(Qt::NoBrush));
    // The same centring for the 14-pixel box: a centre of (50,20) gives a square at (44,14).
    const QRectF square(cell.center().x() - EmptyBoxSize / 2.0 + 1, cell.center().y() - EmptyBoxSize / 2.0 + 1,
                        EmptyBoxSize, EmptyBoxSize);
    painter->drawRoundedRect(square, 3, 3);
    painter->restore();
}

bool BoardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (!isTickCell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const bool checkable = index.flags() & Qt::ItemIsUserCheckable;
    bool toggle = false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A left press is claimed so the view starts no edit of its own; the toggle waits for the
        // release.
        case QEvent::MouseButtonDblClick: return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the cell, after dragging away, toggles nothing.
            toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
            break;
        }
        default: return false;
    }
    // A toggle gesture on a locked cell is still consumed but changes nothing; any other key or
    // button returns false.
    if (!toggle || !checkable) return toggle;
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // Anything but Checked, a partial state included, becomes Checked.
    model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

QWidget* BoardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const BoardModel* board = boardOf(index);
    if (board && index.column() == board->layout().TimeLeftCol()) {
        auto* editor = new QTimeEdit(parent);
        editor->setObjectName("edtTimeLeft");
        editor->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        editor->setFrame(false);
        return editor;
    }
    if (board && index.column() == board->layout().DateCol()) return new DateCellEditor(parent);
    // Non-text values such as numbers get the base delegate's editor.
    if (index.data(Qt::EditRole).typeId() != QMetaType::QString)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // A plain line editor: it stays inside its column while the text grows.
    auto* line = new QLineEdit(parent);
    line->setObjectName("edtComment");
    line->setFrame(false);
    return line;
}

void BoardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        time->setTime(index.data(Qt::EditRole).toTime());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The kept text is used once: the exchange empties it and the index is reset, so later
        // editors show the model's value.
        if (m_retypeIndex.isValid() && m_retypeIndex == index) {
            line->setText(std::exchange(m_retypeText, QString()));
            m_retypeIndex = QPersistentModelIndex();
            return;
        }
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void BoardDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        model->setData(index, time->time(), Qt::EditRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The text is kept only when the model refuses an editable cell; a refusal because the
        // cell is locked does not reopen the editor.
        if (!model->setData(index, line->text(), Qt::EditRole) && (model->flags(index) & Qt::ItemIsEditable)) {
            m_retypeIndex = index;
            m_retypeText = line->text();
            // The cast is needed because setModelData is const while emitting needs a non-const
            // object.
            emit const_cast<BoardDelegate*>(this)->retypeRequested(index);
        }
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool BoardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid() || isTickCell(index))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // Both sides' focus margin plus one pixel each: a metric of 1 gives 4 pixels.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1);
    // Text that fits hides any tip still shown and reports the event handled, so the base delegate
    // shows none either.
    if (text.isEmpty() || cell.fontMetrics.horizontalAdvance(text) <= cell.rect.width() - margin) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Passing the cell's rectangle hides the tip once the mouse leaves that cell.
    QToolTip::showText(event->globalPos(), PlainTextToolTip(text), view->viewport(), view->visualRect(index));
    return true;
}
