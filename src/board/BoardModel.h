#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include "board/BoardRow.h"
#include "board/SlotLayout.h"

class TConfig;

// The board's rows. Columns: 0 name, 1 In, 2 Out, one tick box per slot, then "Time left",
// "Date to return" and "Comments". Which cells the user may change is decided here (flags()), and
// so are the tick-box rules: ticking a box changes the row as the user expects and then asks for
// the row to be saved (rowEdited). The model itself never touches the database.
class BoardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BoardModel(const TConfig& config, QObject* parent = nullptr);

    // Lays out the columns (empties the rows' slot ticks that no longer exist).
    void setLayout(const SlotLayout& layout, bool twentyFourHour);
    const SlotLayout& layout() const { return m_layout; }

    // Replaces every row; the row count follows the list.
    void setRows(QList<BoardRow> rows);
    // Brings the rows up to date with a fresh read without disturbing the view: when the same records
    // stand in the same order, only the rows that differ change, in place (the current cell, the
    // selection and the finder's mark stay); otherwise the rows are replaced and the finder's mark
    // follows its record. Returns whether the rows changed in place.
    bool refreshRows(QList<BoardRow> rows);
    // A click on a tick box of a row that changed from elsewhere (a reload found it different) less
    // than this long before is ignored: the person acts on what they saw. The row is marked instead.
    static constexpr int SettleMs = 1000;
    // Whether the row is marked as just changed from elsewhere (a click on it was ignored).
    bool isMarkedChanged(int r) const;
    void clearChangedMarks();
    // Another view's rows share no identity with these: what changed before means nothing now.
    void forgetChangesFromElsewhere();
    // The row as it stood before the user's last edit (which rowEdited announced).
    const BoardRow& rowBeforeEdit() const { return m_beforeEdit; }
    const QList<BoardRow>& rows() const { return m_rows; }
    const BoardRow& row(int r) const { return m_rows.at(r); }

    // The finder's yellow row; -1 for none. A reload clears it.
    void setHighlightedRow(int r);
    int highlightedRow() const { return m_highlighted; }
    // The first cell whose text contains `text` (letter case ignored), searching down the name
    // column first and then down each following column. Invalid when nothing matches.
    QModelIndex findText(const QString& text) const;

    // The editing rule: whether the user may change this cell. Nothing on a read-only board (a
    // database that can be read but not changed).
    bool canEdit(int r, int col) const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Time and date texts as the board shows them.
    static QString TimeText(const QTime& time);
    static QString DateText(const QDate& date);
    // Reads a "Date to return" text in the program's short date format; throws ConversionError.
    static QDate ParseDateText(const QString& text);

signals:
    // The user changed row r; it must be written now.
    void rowEdited(int r);
    // A change the model refused, with the text to show as a warning.
    void editRefused(const QString& message);
    // A click was ignored because the row had just changed from elsewhere; the row is marked.
    void clickIgnored(int r);

private:
    bool toggleIn(int r, bool ticked);
    bool toggleOut(int r, bool ticked);
    bool toggleSlot(int r, int col, bool ticked);
    bool editText(int r, int col, const QVariant& value);
    void markDeparture(BoardRow& row) const;
    void emitRowChanged(int r);
    bool isTickCol(int col) const { return col >= 1 && col < m_layout.TimeLeftCol(); }
    void noteChangesFromElsewhere(const QList<BoardRow>& fresh);
    bool changedJustNow(int r) const;

    const TConfig& m_config;
    SlotLayout m_layout;
    QStringList m_headers;
    QList<BoardRow> m_rows;
    int m_highlighted = -1;
    bool m_readOnly = false;
    QHash<qint64, QDateTime> m_changedElsewhereAt;  // by record id
    QSet<qint64> m_markedChanged;
    BoardRow m_beforeEdit;
};
