#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Draws and edits the board's cells: tick boxes (a pin when ticked) that change with one click
// anywhere in the cell, the time editor for "Time left", the date editor for "Date to return" and
// plain text elsewhere. Selected cells are drawn like the others: the board shows no selection.
class BoardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BoardDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The outline of an empty tick box.
    void setBoxColour(const QColor& box);

    // A cell shows its whole text as a tool tip when the text does not fit.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    // The board refused typed text; the editor should open again on it with the text kept.
    void retypeRequested(const QModelIndex& index);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintTickBox(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QPixmap m_pin;
    // Text the board refused, given back to the next editor of the same cell.
    mutable QPersistentModelIndex m_retypeIndex;
    mutable QString m_retypeText;
    QColor m_boxColour{0x9a, 0xa8, 0xba};
};
