#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "data/ColumnKinds.h"
#include "data/FieldText.h"
#include "data/Query.h"
#include "util/Errors.h"

class TStore;

// A column that this user and another changed both since the row was read, with the stored value
// (theirs) and the one being written (yours) as the user reads them.
struct ColumnClash {
    QString Column;
    QString Theirs;
    QString Yours;
    bool operator==(const ColumnClash&) const = default;
};

// The stored row no longer holds the values the model read in a column being written (Clashes
// names them), or it was deleted: another workstation changed it in the meantime.
class RowChangedError : public AppError {
public:
    using AppError::AppError;
    RowChangedError(const QString& Message, QList<ColumnClash> Clashes)
        : AppError(Message), m_clashes(std::move(Clashes)) {}
    const QList<ColumnClash>& Clashes() const { return m_clashes; }

private:
    QList<ColumnClash> m_clashes;
};

// The rows of a table, or of a SELECT statement in the program's dialect, for a view. Rows are read
// in blocks as the view scrolls (canFetchMore/fetchMore); every block is its own statement, run to
// its end and closed, so an idle grid holds no lock on the file. Sorting runs through the database
// (ORDER BY), and edits go back row by row through the store's write path, by the row's id.
//
//     QueryTableModel model(dm.Store());
//     model.SetTable("time_audit");          // reads the first block only
//     view.setModel(&model);                 // further blocks as the view asks for them
//     model.sort(model.ColumnIndex("time_in"), Qt::DescendingOrder);
//
// A table's rows are keyed by their row id, which is the `id` column of every table of the
// program. A statement's rows can be edited when all its columns come from one table that has an
// integer primary key among them; otherwise they are read-only.
//
// Values: Qt::DisplayRole and Qt::EditRole give a cell's text by its column's kind (FieldText),
// StoredRole the stored value (NULL as an invalid QVariant, dates as day counts), Qt::CheckStateRole
// the tick of a check-box column (NULL reads as partly checked). setData takes stored values or
// typed texts; a check-box column takes Qt::CheckStateRole.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int DefaultBlockSize = 64;
    // The stored value of a cell, for data() and setData().
    static constexpr int StoredRole = Qt::UserRole;

    // What to do when a written row was changed by someone else since it was read.
    enum class ConflictAnswer { Cancel, Reload, Overwrite };

    // Work that belongs with a row written or inserted, run in the same transaction right after
    // the row's statement: Before holds the row's stored values by column name (empty for an
    // insert), Written the values written. Throwing refuses the whole write.
    using WriteCompanion =
        std::function<void(const QVariant& Key, const QVariantHash& Before, const QVariantHash& Written)>;

    explicit QueryTableModel(TStore& Store, QObject* Parent = nullptr);
    ~QueryTableModel() override;

    // Every row of a table, in the store's order until sorted. Throws DatabaseError.
    void SetTable(const QString& Table);
    // The rows of a SELECT statement. Throws DatabaseError.
    void SetQuery(const QString& Sql);
    // Shows nothing.
    void Clear();

    bool IsTable() const { return m_mode == Mode::Table; }
    bool IsOpen() const { return m_mode != Mode::None; }
    // The table shown (or the one table a statement's rows are written to); empty otherwise.
    const QString& TableName() const { return m_writeTable; }
    const QString& SQL() const { return m_source; }
    bool IsEditable() const { return !m_writeTable.isEmpty(); }

    // Columns named so (letter case ignored) are check-box columns, besides those of the boolean
    // kind.
    void SetCheckBoxColumnNames(const QStringList& Names) { m_checkNames = Names; }
    bool IsCheckBoxColumn(int Column) const;

    int BlockSize() const { return m_blockSize; }
    void SetBlockSize(int Rows) { m_blockSize = qMax(1, Rows); }
    // Statements run to read rows since the last SetTable/SetQuery/sort/Refresh.
    int BlocksRead() const { return m_blocksRead; }
    // Whether every row has been read.
    bool AtEnd() const { return m_atEnd; }
    // Reads blocks until Rows rows are held or the end is reached.
    void FetchUntil(int Rows);

    // Reads the rows again from the database, as many as were held before.
    void Refresh();
    // Reads one row again; a row deleted meanwhile leaves the model.
    void ReloadRow(int Row);

    QString ColumnName(int Column) const;
    QStringList ColumnNames() const { return m_names; }
    ColumnKind Kind(int Column) const;
    // Position of a column by name, letter case ignored; -1 when there is none.
    int ColumnIndex(const QString& Name) const;

    QVariant StoredValue(int Row, int Column) const;
    QString Text(int Row, int Column) const;
    // The row's id (its key), or an invalid QVariant for read-only rows.
    QVariant RowKey(int Row) const;
    // The row holding a key among those read, or -1.
    int RowOfKey(const QVariant& Key) const;

    // The sort as the database applies it: "column ASC", "column DESC" or empty.
    QString SortText() const;
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    // Sorting by a wide-memo column is refused (the sort stays as it was); -1 removes the sort.
    // Reads the first block again. Throws DatabaseError, keeping the sort it had.
    void SetSort(int Column, Qt::SortOrder Order);
    // SetSort for views: a failure is reported through Failed().
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

    // Writes values (column -> stored value or typed text) of one row, and only those columns: what
    // others changed in the other columns stays, and the model shows it afterwards. Unless
    // Overwrite, each column written must still hold what was read (or already what is written),
    // else RowChangedError naming the clashing columns. Throws AppError/DatabaseError; the model then
    // keeps what it held.
    void WriteRow(int Row, const QHash<int, QVariant>& Values, bool Overwrite = false);
    // Inserts a row (autoincrement columns are never written) and returns its key. The row joins
    // the model at once when every row has been read and no sort is set; else at the next Refresh.
    QVariant InsertRow(const QHash<int, QVariant>& Values);
    // A new row at the end that is not in the database yet: setData fills it, PostInsert writes it
    // (and it stays where it is until the next Refresh), CancelInsert drops it. No block is read
    // while it is pending. Returns its row.
    int BeginInsert();
    bool HasPendingInsert() const { return m_pending >= 0; }
    int PendingRow() const { return m_pending; }
    // Whether a value was set in the pending row.
    bool PendingRowChanged() const { return m_pending >= 0 && !m_pendingSet.isEmpty(); }
    // Writes the pending row: the columns set in it, so that every other column gets the default
    // its table declares. Throws AppError/DatabaseError and keeps it pending.
    void PostInsert();
    void CancelInsert();

    // Deletes rows in one transaction; returns how many rows the database deleted.
    int DeleteRows(QList<int> Rows);
    // Deletes the rows of these keys, read or not, in one transaction; returns how many.
    int DeleteKeys(const QList<QVariant>& Keys);
    // The key's name in statements on TableName().
    const QString& KeyName() const { return m_keyName; }
    // Deletes every row of the table in one transaction; returns how many.
    int DeleteAll();

    // Asked by setData when the cell changed meanwhile; without it the edit is refused.
    using ConflictHandler = std::function<ConflictAnswer(int Row, const RowChangedError& Error)>;
    void SetConflictHandler(ConflictHandler Handler) { m_onConflict = std::move(Handler); }
    void SetWriteCompanion(WriteCompanion Companion) { m_companion = std::move(Companion); }
    // The error of the last refused setData, fetchMore or sort.
    const QString& LastError() const { return m_lastError; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& Parent = {}) const override;
    void fetchMore(const QModelIndex& Parent = {}) override;

signals:
    // A setData, fetchMore or sort the store refused, with the error's text (also in LastError).
    void Failed(const QString& Text);

private:
    enum class Mode { None, Table, Query };
    struct Row {
        std::vector<QVariant> values;
        QVariant key;
    };

    void Open(Mode How, const QString& Source);
    void Reset(int KeepRows);
    void ReadColumns();
    QString SelectList() const;
    QString BlockSql(bool First) const;
    void BindNext(TQuery& Query) const;
    void ReadBlock();
    void FindWriteTarget();
    QVariant ToStored(int Column, const QVariant& Value) const;
    static void Bind(TQuery& Query, const QString& Name, const QVariant& Value);
    std::vector<QVariant> ReadStoredRow(const QVariant& Key, bool* Found);
    QVariantHash ByWriteName(const std::vector<QVariant>& Values) const;
    QVariantHash ByWriteName(const QHash<int, QVariant>& Values) const;
    QList<ColumnClash> Clashes(int Row, const std::vector<QVariant>& Now, const QHash<int, QVariant>& Stored) const;
    bool WriteEdit(int Row, int Column, const QVariant& Value);
    QVariant InsertStored(const QHash<int, QVariant>& Values);
    bool IsCell(const QModelIndex& Index) const;

    TStore& m_store;
    TQuery m_reader;
    Mode m_mode = Mode::None;
    QString m_source;  // table name or statement text
    QStringList m_names;
    QList<ColumnKind> m_kinds;
    QStringList m_checkNames;
    QString m_writeTable;
    QStringList m_writeColumns;  // per column: its name in m_writeTable, empty when not writable
    QString m_keyName;           // the key as the write statements name it
    int m_keyColumn = -1;        // the key among the columns (statements), -1 for the hidden row id
    std::vector<Row> m_rows;
    int m_blockSize = DefaultBlockSize;
    int m_blocksRead = 0;
    bool m_atEnd = true;
    int m_pending = -1;      // the row of a pending insert
    QSet<int> m_pendingSet;  // its columns given a value
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    FieldFormat m_format;
    ConflictHandler m_onConflict;
    WriteCompanion m_companion;
    QString m_lastError;
};
