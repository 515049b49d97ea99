#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class AppError;
class QComboBox;
class QueryTableModel;

// The data manager's record grid (DBGrid1) over a QueryTableModel: tick boxes in the row indicator
// for multi-selection (a Shift-click ticks the range from the last click in the same table to this
// one), check-box columns toggled by a click or Space, five
// look-up drop-downs placed over the focused cell of their column, Enter moving on like Tab, and
// title clicks reported to the window, which sorts.
class TDataGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int LookupCount = 5;

    explicit TDataGrid(QWidget* Parent = nullptr);

    void SetDataModel(QueryTableModel* Model);
    QueryTableModel* DataModel() const { return m_model; }

    bool MultiSelect = true;
    bool IsTicked(int Row) const;
    void SetTicked(int Row, bool Ticked);
    void ClearTicks();
    // The ticked rows among those read, top to bottom.
    QList<int> TickedRows() const;
    // Ticks kept by row key, so that they survive the model reading its rows again.
    int TickedCount() const { return int(m_ticked.size()); }
    QList<QVariant> TickedKeys() const;

    // Drop-down i (0..4, "DBLookupComboBox1".."5"): bound to a column with its list of keys and names,
    // or unbound.
    QComboBox* LookupCombo(int Index) const { return m_lookups[Index]; }
    // The list is read when the drop-down is first shown or a cell of its column first painted.
    using ListReader = std::function<QList<QPair<qint64, QString>>()>;
    void BindLookup(int Index, const QString& Column, ListReader Reader);
    void UnbindLookups();
    QString LookupColumn(int Index) const { return m_lookupColumns[Index]; }
    // Widens each column to its title and the texts of the rows in view, up to a third of the view.
    void FitColumnsToContents();
    // What a cell shows: the name for the key in a look-up column, else the model's text.
    QString ShownText(const QModelIndex& Index) const;

    // Writes, or drops, what an open cell editor holds, and closes it.
    void CommitEditor();
    void CancelEditor();

    // Toggles the tick box of a check-box cell (1 becomes 0, anything else 1) and saves it at once.
    bool ToggleCheckBox(const QModelIndex& Index);

signals:
    void TitleClicked(int Column);
    // A look-up list that could not be read.
    void LookupFailed(const AppError& Error);
    // After every click on a cell (and its check-box toggle), with the keys held.
    void CellClicked(const QModelIndex& Index);

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    int BoundLookup(int Column) const;
    // The drop-down's keys and names, read once.
    const QList<QPair<qint64, QString>>& LookupList(int Index) const;
    void PlaceLookup();
    void LookupChosen(int Index);
    void ExtendRange(int Row, Qt::KeyboardModifiers Modifiers);
    QVariant KeyOf(int Row) const;

    QueryTableModel* m_model = nullptr;
    QSet<qint64> m_ticked;
    QComboBox* m_lookups[LookupCount];
    QString m_lookupColumns[LookupCount];
    ListReader m_lookupReaders[LookupCount];
    mutable QList<QPair<qint64, QString>> m_lookupLists[LookupCount];
    mutable QHash<qint64, QString> m_lookupNames[LookupCount];
};

// Draws a check-box column's value as a box over the whole cell, greyed for NULL.
class TCheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
    // Look-up columns show the name for the key they hold.
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
    // The grid toggles a tick box itself (on the press); the delegate leaves clicks alone.
    bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                     const QModelIndex& Index) override;
};
