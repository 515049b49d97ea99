#pragma once

#include <QHash>
#include <QTableView>

class BoardDelegate;
class BoardModel;
struct RibbonLook;

// The board grid: a header row with the slot times, one row per employee or resource, editing on
// a single click, no selection colour, columns the user may widen; the last column fills the
// window.
class BoardView : public QTableView {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 24;
    static constexpr int TickColumnWidth = 32;

    explicit BoardView(QWidget* parent = nullptr);

    void setBoardModel(BoardModel* model);
    BoardModel* boardModel() const { return m_model; }

    // The built-in widths: name 133, tick boxes 32, "Time left" and "Date to return" 75 (wider when
    // the locale's times or dates need it), "Comments" 151.
    void applyDefaultColumnWidths();
    int defaultColumnWidth(int col) const;
    // The widths that differ from the built-in ones, by column key (SlotLayout::ColumnKey).
    QHash<QString, int> changedColumnWidths() const;
    // Gives the columns that have a key in `widths` that width.
    void applyColumnWidths(const QHash<QString, int>& widths);
    // Rows are never lower than the view's font: a height of 0 would leave them unreadable.
    void setRowHeight(int pixels);
    void applyLook(const RibbonLook& look);

    // The widths the user gave the columns: the last column's own width, not the free width of the
    // window it takes on screen.
    QList<int> ownColumnWidths() const;
    int lastColumnOwnWidth() const;

protected:
    // Titles in another language: the columns widen to the new titles.
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // Makes a cell current and shows it without opening its editor.
    void showCell(const QModelIndex& index);
    // Whether a cell editor is open.
    bool isEditing() const { return state() == EditingState; }

private:
    int fittingWidth(int builtIn, int col, const QString& sample) const;
    int lastColumn() const;
    void sectionResized(int col, int newWidth);
    // The last column (comments) takes the width the others leave free, never less than its own.
    void fillWithLastColumn();

    BoardModel* m_model = nullptr;
    int m_lastOwnWidth = -1;
    bool m_filling = false;
    BoardDelegate* m_delegate;
};

// The bold "Will return at" caption above the slot columns; it follows their position as the
// columns are resized and the board scrolls sideways.
class SlotCaptionBar : public QWidget {
    Q_OBJECT
public:
    explicit SlotCaptionBar(BoardView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The caption stands on the window's background, so it takes the look's text colour.
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_textColour; }
    // Where the caption is drawn, in this widget's coordinates; empty when there are no slots.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int viewportLeft() const;

    BoardView* m_view;
    QColor m_textColour{Qt::black};
};
