/*
 * Shows the rows of one table, or of one SELECT statement, as a Qt table model that reads them in
 * blocks. Open records the source and calls Reset, which reads blocks through ReadBlock. ReadBlock
 * builds each block's SQL with BlockSql and binds the previous block's last row with BindNext. On
 * the first block, ReadColumns takes the column metadata and FindWriteTarget decides which table,
 * columns and key later writes use. Edits, inserts and deletes go through m_store.RunWrite and
 * then update m_rows. A pending insert (m_pending/m_pendingSet) holds the last row and stops
 * further block reads until it is posted or cancelled.
 */
#include "data/QueryTableModel.h"

#include <algorithm>

#include "data/FieldText.h"
#include "data/Store.h"

namespace {
// In table mode this column is selected after "*", so it lands at index m_names.size(), just past
// the visible columns, and ReadColumns leaves it out of the count.
const QString RowIdName = QStringLiteral("_rowid_");

// The statement text without the semicolons and blanks that may end it, so that it can stand as a
// sub-query; the line break before the closing parenthesis ends a trailing line comment.
QString AsSubquery(QString sql) {
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == u';')) sql.chop(1);
    // Example: "SELECT 1;  " is trimmed to "SELECT 1" and returned as "(\nSELECT 1\n)".
    return QStringLiteral("(\n") + sql + QStringLiteral("\n)");
}

// ReadBlock uses this to stop keyset paging when the last sort value held is a blob.
bool IsBlob(const QVariant& value) { return value.typeId() == QMetaType::QByteArray; }

// Write statements name their parameters by column index, so column 3 binds as :p3. This keeps the
// assignment list and the Bind loop in step without a separate map.
QString ParamName(int index) { return QStringLiteral("p%1").arg(index); }
}  // namespace

// m_reader is the one query reused for every block read; ReadBlock opens and closes it for each
// block.
QueryTableModel::QueryTableModel(TStore& Store, QObject* Parent)
    : QAbstractTableModel(Parent), m_store(Store), m_reader(Store, QStringLiteral("QueryTableModel")) {}

QueryTableModel::~QueryTableModel() = default;

void QueryTableModel::SetTable(const QString& Table) {
    try {
        // Any DatabaseError from the table-mode read leads to the statement retry below. If the
        // retry also fails, its error propagates.
        Open(Mode::Table, Table);
    } catch (const DatabaseError&) {
        // A table without row ids (WITHOUT ROWID) is read like a statement.
        Open(Mode::Query, QStringLiteral("SELECT * FROM ") + QuoteName(Table));
    }
}

void QueryTableModel::SetQuery(const QString& Sql) {
    // A blank statement empties the model before throwing, so the previous rows do not stay on
    // show.
    if (Sql.trimmed().isEmpty()) {
        Clear();
        throw DatabaseError(QStringLiteral("The statement is empty."));
    }
    Open(Mode::Query, Sql);
}

void QueryTableModel::Clear() {
    beginResetModel();
    // Setting m_atEnd to true and m_mode to None makes canFetchMore false until the next Open.
    m_mode = Mode::None;
    m_source.clear();
    m_names.clear();
    m_kinds.clear();
    m_writeTable.clear();
    m_writeColumns.clear();
    m_rows.clear();
    m_pending = -1;
    m_atEnd = true;
    m_blocksRead = 0;
    m_sortColumn = -1;
    endResetModel();
}

void QueryTableModel::Open(Mode How, const QString& Source) {
    // The previous mode, source and sort are kept so that a failed switch from one table to
    // another can fall back to them.
    const Mode oldMode = m_mode;
    const QString oldSource = m_source;
    const int oldSort = m_sortColumn;
    m_mode = How;
    m_source = Source;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    // An empty m_names tells ReadBlock to read the column metadata with the first block.
    m_names.clear();
    try {
        Reset(0);
    } catch (...) {
        // After a failed statement, or when nothing was open before, the model is cleared.
        // Otherwise only the mode, source and sort are restored; the rows stay empty as Reset's
        // failure left them.
        if (How == Mode::Query || oldMode == Mode::None) {
            Clear();
        } else {
            m_mode = oldMode;
            m_source = oldSource;
            m_sortColumn = oldSort;
        }
        throw;
    }
}

// Reads the first blocks again (a new source, a new sort or a refresh), up to KeepRows rows.
void QueryTableModel::Reset(int KeepRows) {
    // At least one block is always read. More are read while fewer than KeepRows rows are held.
    // Example with a block size of 64 and KeepRows 150: the model holds 64, then 128, then 192
    // rows, and stops there.
    beginResetModel();
    m_format = FieldFormat();
    m_pending = -1;
    m_rows.clear();
    m_blocksRead = 0;
    m_atEnd = false;
    try {
        while (!m_atEnd && (m_blocksRead == 0 || int(m_rows.size()) < KeepRows)) ReadBlock();
    } catch (...) {
        // The reset is still ended, so views see an empty model that is at its end, and then the
        // error goes on.
        m_rows.clear();
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

QString QueryTableModel::SelectList() const {
    // Selecting the row id as an extra trailing column lets ReadBlock take each row's key from it.
    return m_mode == Mode::Table ? QStringLiteral("*, ") + RowIdName : QStringLiteral("*");
}

// Statements are paged by an OFFSET of the rows held and sorted by column position (ORDER BY is
// 1-based). Tables are paged by keyset: they are ordered by the sort column and then the row id,
// with a WHERE clause that continues strictly after the last row held.
QString QueryTableModel::BlockSql(bool First) const {
    // One row more than a block tells whether another block follows.
    const QString limit = QStringLiteral(" LIMIT %1").arg(m_blockSize + 1);
    if (m_mode == Mode::Query) {
        QString sql = QStringLiteral("SELECT * FROM ") + AsSubquery(m_source);
        if (m_sortColumn >= 0)
            sql += QStringLiteral(" ORDER BY %1 %2")
                       .arg(m_sortColumn + 1)
                       .arg(m_sortOrder == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC"));
        // Example with 128 rows held and no sort: "SELECT * FROM (\n…\n) LIMIT 65 OFFSET 128".
        return sql + limit + QStringLiteral(" OFFSET %1").arg(m_rows.size());
    }
    // Without a sort column the row id always runs ascending, whatever m_sortOrder holds.
    const bool ascending = m_sortOrder == Qt::AscendingOrder || m_sortColumn < 0;
    const QString direction = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QString order = QStringLiteral(" ORDER BY ") + RowIdName + direction;
    QString where;
    // :k is the last held row's key, which BindNext binds.
    const QString key = RowIdName + (ascending ? QStringLiteral(" > :k") : QStringLiteral(" < :k"));
    if (m_sortColumn >= 0) {
        const QString c = QuoteName(m_names[m_sortColumn]);
        // The row id breaks ties, so the order is total and the key condition resumes exactly
        // where the last block stopped among equal sort values.
        order = QStringLiteral(" ORDER BY ") + c + direction + QStringLiteral(", ") + RowIdName + direction;
        if (!First) {
            // SQLite puts NULL first when ascending and last when descending.
            const QVariant& last = m_rows.back().values[size_t(m_sortColumn)];
            // If the last value was NULL and the order is ascending, what remains is the NULLs
            // with a larger id and then every non-NULL value. If descending, NULLs come last, so
            // only NULLs with a smaller id remain.
            if (last.isNull())
                where = ascending ? QStringLiteral("(") + c + QStringLiteral(" IS NULL AND ") + key +
                                        QStringLiteral(") OR ") + c + QStringLiteral(" IS NOT NULL")
                                  : c + QStringLiteral(" IS NULL AND ") + key;
            else
                where = c + (ascending ? QStringLiteral(" > :v") : QStringLiteral(" < :v")) + QStringLiteral(" OR (") +
                        c + QStringLiteral(" = :v AND ") + key + QStringLiteral(")") +
                        (ascending ? QString() : QStringLiteral(" OR ") + c + QStringLiteral(" IS NULL"));
        }
    } else if (!First) {
        where = key;
    }
    return QStringLiteral("SELECT ") + SelectList() + QStringLiteral(" FROM ") + QuoteName(m_source) +
           (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + order + limit;
}

// :v is bound only when the last sort value is non-NULL, which matches BlockSql: only its non-NULL
// branch names :v.
void QueryTableModel::BindNext(TQuery& Query) const {
    const Row& last = m_rows.back();
    Bind(Query, QStringLiteral("k"), last.key);
    if (m_sortColumn >= 0 && !last.values[size_t(m_sortColumn)].isNull())
        Bind(Query, QStringLiteral("v"), last.values[size_t(m_sortColumn)]);
}

void QueryTableModel::ReadBlock() {
    const bool first = m_rows.empty();
    // Bind passes a QByteArray as UTF-8 text, so a :v comparison could not continue from the
    // stored blob. Reading further is refused instead.
    if (m_mode == Mode::Table && !first && m_sortColumn >= 0 && IsBlob(m_rows.back().values[size_t(m_sortColumn)]))
        throw DatabaseError(QStringLiteral("Rows sorted by a binary column cannot be read further."));
    TQuery& q = m_reader;
    q.SetSQL(BlockSql(first));
    if (m_mode == Mode::Table && !first) BindNext(q);
    try {
        q.Open();
        if (m_names.isEmpty()) ReadColumns();
        const int columns = int(m_names.size());
        // In table mode the key is the hidden row id just past the visible columns. In statement
        // mode it is m_keyColumn, which is -1 when rows have no key.
        const int hiddenKey = m_mode == Mode::Table ? columns : m_keyColumn;
        int read = 0;
        bool more = false;
        for (; !q.Eof(); q.Next()) {
            // The extra row (index m_blockSize) only sets more and is not kept. The next block
            // reads it again by key or offset.
            if (read == m_blockSize) {
                more = true;
                break;
            }
            Row row;
            row.values.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c) row.values.push_back(q.Value(c));
            if (hiddenKey >= 0) row.key = q.Value(hiddenKey);
            m_rows.push_back(std::move(row));
            ++read;
        }
        // Closing after each block means no statement stays open between blocks.
        q.Close();
        ++m_blocksRead;
        m_atEnd = !more;
    } catch (...) {
        // On failure, m_blocksRead and m_atEnd stay as they were. Rows already appended are left
        // for the caller to discard.
        q.Close();
        throw;
    }
}

void QueryTableModel::ReadColumns() {
    // In table mode the trailing row-id column is not a visible column.
    const int count = m_reader.FieldCount() - (m_mode == Mode::Table ? 1 : 0);
    m_kinds.clear();
    for (int c = 0; c < count; ++c) {
        m_names.append(m_reader.FieldName(c));
        m_kinds.append(m_reader.FieldKind(c));
    }
    // FindWriteTarget needs m_names filled and m_reader still open on this block.
    FindWriteTarget();
}

// A table's own columns are written by name and its rows by row id. A statement's rows are
// written when its columns come from one table whose row id is among them.
void QueryTableModel::FindWriteTarget() {
    m_writeTable.clear();
    m_writeColumns.clear();
    m_keyColumn = -1;
    m_keyName.clear();
    // Every visible column is written under its own name, and the key is the hidden row id.
    if (m_mode == Mode::Table) {
        m_writeTable = m_source;
        m_writeColumns = m_names;
        m_keyName = RowIdName;
        return;
    }
    QString table;
    QStringList columns;
    int keyColumn = -1;
    // A column without an origin table (an expression) keeps an empty write name and stays
    // read-only. A second origin table, compared case-insensitively, returns early and leaves the
    // whole statement read-only.
    for (int c = 0; c < m_names.size(); ++c) {
        const TQuery::FieldSource source = m_reader.FieldOrigin(c);
        columns.append(source.column);
        if (source.table.isEmpty()) continue;
        if (!table.isEmpty() && table.compare(source.table, Qt::CaseInsensitive) != 0) return;
        table = source.table;
        // Only the first column marked as a row key becomes the key.
        if (source.rowKey && keyColumn < 0) keyColumn = c;
    }
    // Without an origin table or a key column, nothing is writable.
    if (table.isEmpty() || keyColumn < 0) return;
    m_writeTable = table;
    m_writeColumns = columns;
    m_keyColumn = keyColumn;
    m_keyName = QuoteName(columns[keyColumn]);
}

void QueryTableModel::FetchUntil(int Rows) {
    while (!m_atEnd && int(m_rows.size()) < Rows) fetchMore();
}

bool QueryTableModel::canFetchMore(const QModelIndex& Parent) const {
    // Reads stop while an insert is pending. BindNext keys the next block on m_rows.back(), and
    // that would be the pending row with its invalid key.
    return !Parent.isValid() && m_mode != Mode::None && !m_atEnd && m_pending < 0;
}

void QueryTableModel::fetchMore(const QModelIndex& Parent) {
    if (!canFetchMore(Parent)) return;
    const size_t before = m_rows.size();
    std::vector<Row> held;
    try {
        // Read into the model's own list (the next block continues after its last row), then
        // announce the new rows.
        ReadBlock();
    } catch (const AppError& error) {
        // Rows appended before the failure are dropped. The model is marked as ended so views stop
        // asking, and the error is reported instead of thrown. Only AppError is caught here.
        m_rows.resize(before);
        m_atEnd = true;
        m_lastError = error.message();
        emit Failed(error.message());
        return;
    }
    if (m_rows.size() == before) return;
    // ReadBlock has already appended the rows. They are moved out and back so that beginInsertRows
    // runs while the model still has its old count. Example: with 64 held and 64 read, rows 64 to
    // 127 are announced.
    held.assign(std::make_move_iterator(m_rows.begin() + qsizetype(before)), std::make_move_iterator(m_rows.end()));
    m_rows.resize(before);
    beginInsertRows({}, int(before), int(before + held.size()) - 1);
    std::move(held.begin(), held.end(), std::back_inserter(m_rows));
    endInsertRows();
}

void QueryTableModel::Refresh() {
    if (m_mode == Mode::None) return;
    // Rows are read again up to the count held, rounded up to whole blocks. For example, 100 held
    // with blocks of 64 reads 128.
    Reset(int(m_rows.size()));
}

void QueryTableModel::ReloadRow(int Row) {
    // Rows without a key, or a model that cannot be written, are left as they are.
    if (Row < 0 || Row >= int(m_rows.size()) || !IsEditable()) return;
    bool found = false;
    std::vector<QVariant> values = ReadStoredRow(m_rows[size_t(Row)].key, &found);
    if (!found) {
        beginRemoveRows({}, Row, Row);
        m_rows.erase(m_rows.begin() + Row);
        endRemoveRows();
        return;
    }
    // Only writable columns are replaced. Expression columns keep the values read with the block.
    for (int c = 0; c < m_writeColumns.size(); ++c)
        if (!m_writeColumns[c].isEmpty()) m_rows[size_t(Row)].values[size_t(c)] = values[size_t(c)];
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

QString QueryTableModel::ColumnName(int Column) const { return m_names.value(Column); }

ColumnKind QueryTableModel::Kind(int Column) const { return m_kinds.value(Column, ColumnKind::Unknown); }

int QueryTableModel::ColumnIndex(const QString& Name) const {
    // This is a linear search; the first match wins.
    for (int c = 0; c < m_names.size(); ++c)
        if (m_names[c].compare(Name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

bool QueryTableModel::IsCheckBoxColumn(int Column) const {
    if (Column < 0 || Column >= m_names.size()) return false;
    return Kind(Column) == ColumnKind::Boolean || m_checkNames.contains(m_names[Column], Qt::CaseInsensitive);
}

QVariant QueryTableModel::StoredValue(int Row, int Column) const {
    if (Row < 0 || Row >= int(m_rows.size()) || Column < 0 || Column >= m_names.size()) return {};
    return m_rows[size_t(Row)].values[size_t(Column)];
}

QString QueryTableModel::Text(int Row, int Column) const {
    return m_format.Text(StoredValue(Row, Column), Kind(Column));
}

QVariant QueryTableModel::RowKey(int Row) const {
    return Row >= 0 && Row < int(m_rows.size()) ? m_rows[size_t(Row)].key : QVariant();
}

int QueryTableModel::RowOfKey(const QVariant& Key) const {
    // An invalid key never matches, so the pending row and keyless rows are never found.
    if (!Key.isValid()) return -1;
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].key == Key) return int(r);
    return -1;
}

QString QueryTableModel::SortText() const {
    if (m_sortColumn < 0) return {};
    // The column name is used as it is, without quoting.
    return m_names[m_sortColumn] +
           (m_sortOrder == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

void QueryTableModel::SetSort(int Column, Qt::SortOrder Order) {
    // An index past the columns and a wide-memo column are refused silently. -1 is allowed and
    // removes the sort.
    if (m_mode == Mode::None || Column >= m_names.size()) return;
    if (Column >= 0 && Kind(Column) == ColumnKind::WideMemo) return;
    const int oldColumn = m_sortColumn;
    const Qt::SortOrder oldOrder = m_sortOrder;
    m_sortColumn = Column;
    m_sortOrder = Order;
    try {
        Reset(0);
    } catch (...) {
        // Only the sort is restored. The rows stay cleared as Reset's failure left them.
        m_sortColumn = oldColumn;
        m_sortOrder = oldOrder;
        throw;
    }
}

void QueryTableModel::sort(int Column, Qt::SortOrder Order) {
    try {
        SetSort(Column, Order);
    } catch (const AppError& error) {
        m_lastError = error.message();
        emit Failed(error.message());
    }
}

void QueryTableModel::Bind(TQuery& Query, const QString& Name, const QVariant& Value) {
    // An invalid variant binds NULL and floats bind as double. Bool and integers bind as 64-bit
    // integers (true is 1). Bytes bind as UTF-8 text. Other types bind NULL when null and as text
    // otherwise.
    switch (Value.typeId()) {
        case QMetaType::UnknownType: Query.SetNullParam(Name); break;
        case QMetaType::Double:
        case QMetaType::Float: Query.SetParam(Name, Value.toDouble()); break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: Query.SetParam(Name, Value.toLongLong()); break;
        case QMetaType::QByteArray: Query.SetParam(Name, QString::fromUtf8(Value.toByteArray())); break;
        default:
            if (Value.isNull())
                Query.SetNullParam(Name);
            else
                Query.SetParam(Name, Value.toString());
    }
}

QVariant QueryTableModel::ToStored(int Column, const QVariant& Value) const {
    // Text is parsed by the column's kind through m_format. A bool becomes the integer 0 or 1, and
    // other values pass unchanged.
    if (Value.typeId() == QMetaType::QString) return m_format.Value(Value.toString(), Kind(Column));
    if (Value.typeId() == QMetaType::Bool) return qint64(Value.toBool() ? 1 : 0);
    return Value;
}

// Selects each write column in model order, with NULL for unwritable ones, so result positions
// match model columns. Example: write names [name, "", qty] give "SELECT name,NULL,qty" after
// quoting. It uses its own query, not m_reader. The vector is empty when the row is not found.
std::vector<QVariant> QueryTableModel::ReadStoredRow(const QVariant& Key, bool* Found) {
    QStringList list;
    for (const QString& column : std::as_const(m_writeColumns))
        list.append(column.isEmpty() ? QStringLiteral("NULL") : QuoteName(column));
    TQuery q(m_store);
    q.SetSQL(QStringLiteral("SELECT ") + list.join(u',') + QStringLiteral(" FROM ") + QuoteName(m_writeTable) +
             QStringLiteral(" WHERE ") + m_keyName + QStringLiteral("=:k"));
    Bind(q, QStringLiteral("k"), Key);
    q.Open();
    std::vector<QVariant> values;
    *Found = !q.Eof();
    if (*Found)
        for (int c = 0; c < list.size(); ++c) values.push_back(q.Value(c));
    q.Close();
    return values;
}

void QueryTableModel::WriteRow(int Row, const QHash<int, QVariant>& Values, bool Overwrite) {
    // Every column is checked before the store is touched. One unwritable or autoincrement column
    // refuses the whole write, and an empty Values returns without writing.
    if (!IsEditable()) throw AppError(QStringLiteral("The rows shown cannot be changed."));
    if (Row < 0 || Row >= int(m_rows.size())) throw AppError(QStringLiteral("There is no record %1.").arg(Row + 1));
    QHash<int, QVariant> stored;
    QStringList assignments;
    for (auto it = Values.constBegin(); it != Values.constEnd(); ++it) {
        const int c = it.key();
        if (c < 0 || c >= m_writeColumns.size() || m_writeColumns[c].isEmpty() || Kind(c) == ColumnKind::AutoIncrement)
            throw AppError(QStringLiteral("Field '%1' cannot be modified").arg(ColumnName(c)));
        stored.insert(c, ToStored(c, it.value()));
        assignments.append(QuoteName(m_writeColumns[c]) + QStringLiteral("=:") + ParamName(c));
    }
    if (assignments.isEmpty()) return;
    const QVariant key = m_rows[size_t(Row)].key;
    std::vector<QVariant> after;
    // The row is read, checked, updated, passed to the companion and read again inside one
    // RunWrite call.
    m_store.RunWrite([&] {
        bool found = false;
        const std::vector<QVariant> now = ReadStoredRow(key, &found);
        // The row was deleted since it was read.
        if (!found) throw RowChangedError(QStringLiteral("The record was deleted by another user."));
        if (!Overwrite) {
            QList<ColumnClash> clashes = Clashes(Row, now, stored);
            if (!clashes.isEmpty())
                throw RowChangedError(QStringLiteral("The record was changed by another user since it was read."),
                                      std::move(clashes));
        }
        TQuery update(m_store);
        update.SetSQL(QStringLiteral("UPDATE ") + QuoteName(m_writeTable) + QStringLiteral(" SET ") +
                      assignments.join(u',') + QStringLiteral(" WHERE ") + m_keyName + QStringLiteral("=:k"));
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            Bind(update, ParamName(it.key()), it.value());
        Bind(update, QStringLiteral("k"), key);
        // An update that changes no row is treated as a deletion too.
        if (update.ExecSQL() == 0) throw RowChangedError(QStringLiteral("The record was deleted by another user."));
        // The companion gets the values stored before the update and the values written, both
        // keyed by lower-cased write name.
        if (m_companion) m_companion(key, ByWriteName(now), ByWriteName(stored));
        after = ReadStoredRow(key, &found);
    });
    // m_rows changes only after RunWrite returns, so a throw leaves the held values as they were.
    // Every writable column is refreshed, which picks up others' changes in columns not written.
    for (int c = 0; c < m_writeColumns.size(); ++c)
        if (!m_writeColumns[c].isEmpty()) m_rows[size_t(Row)].values[size_t(c)] = after[size_t(c)];
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

QList<ColumnClash> QueryTableModel::Clashes(int Row, const std::vector<QVariant>& Now,
                                            const QHash<int, QVariant>& Stored) const {
    QList<ColumnClash> clashes;
    const std::vector<QVariant>& read = m_rows[size_t(Row)].values;
    for (int c = 0; c < m_writeColumns.size(); ++c) {
        // Columns not written, or stored unchanged since the read, never clash.
        if (!Stored.contains(c) || Now[size_t(c)] == read[size_t(c)]) continue;
        const QString theirs = m_format.Text(Now[size_t(c)], Kind(c)), yours = m_format.Text(Stored.value(c), Kind(c));
        // Comparing by text means another user who already stored the same value is not a clash.
        // Example: read 5, now 7, writing 7 gives no clash; writing 9 gives {name, "7", "9"}.
        if (theirs != yours) clashes.append({m_names[c], theirs, yours});
    }
    return clashes;
}

QVariant QueryTableModel::InsertStored(const QHash<int, QVariant>& Values) {
    if (!IsEditable()) throw AppError(QStringLiteral("The rows shown cannot be changed."));
    QStringList columns;
    QStringList params;
    QHash<int, QVariant> stored;
    for (auto it = Values.constBegin(); it != Values.constEnd(); ++it) {
        const int c = it.key();
        // Unlike WriteRow, unwritable and autoincrement columns are skipped without an error.
        if (c < 0 || c >= m_writeColumns.size() || m_writeColumns[c].isEmpty() || Kind(c) == ColumnKind::AutoIncrement)
            continue;
        stored.insert(c, ToStored(c, it.value()));
        columns.append(QuoteName(m_writeColumns[c]));
        params.append(u':' + ParamName(c));
    }
    QVariant key;
    m_store.RunWrite([&] {
        TQuery insert(m_store);
        const QString target = QStringLiteral("INSERT INTO ") + QuoteName(m_writeTable);
        // With no column left to write, the row gets every default through DEFAULT VALUES.
        insert.SetSQL(columns.isEmpty() ? target + QStringLiteral(" DEFAULT VALUES")
                                        : target + QStringLiteral(" (") + columns.join(u',') +
                                              QStringLiteral(") VALUES (") + params.join(u',') + QStringLiteral(")"));
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            Bind(insert, ParamName(it.key()), it.value());
        insert.ExecSQL();
        // The returned key comes from the store's last insert id, taken inside the same RunWrite.
        key = m_store.LastInsertId();
        // An insert has no earlier values, so Before is empty.
        if (m_companion) m_companion(key, {}, ByWriteName(stored));
    });
    return key;
}

QVariantHash QueryTableModel::ByWriteName(const std::vector<QVariant>& Values) const {
    QVariantHash named;
    // Unwritable columns are skipped, and the loop stops at the shorter of the two lists.
    for (int c = 0; c < m_writeColumns.size() && c < int(Values.size()); ++c)
        if (!m_writeColumns[c].isEmpty()) named.insert(m_writeColumns[c].toLower(), Values[size_t(c)]);
    return named;
}

QVariantHash QueryTableModel::ByWriteName(const QHash<int, QVariant>& Values) const {
    QVariantHash named;
    for (auto it = Values.constBegin(); it != Values.constEnd(); ++it)
        named.insert(m_writeColumns[it.key()].toLower(), it.value());
    return named;
}

QVariant QueryTableModel::InsertRow(const QHash<int, QVariant>& Values) {
    const QVariant key = InsertStored(Values);
    // Otherwise the row is left for the next Refresh. With rows still unread, a sort set, or a
    // pending row holding the end, the end of m_rows is not where this row belongs.
    if (m_mode == Mode::Table && m_atEnd && m_sortColumn < 0 && m_pending < 0) {
        bool found = false;
        std::vector<QVariant> values = ReadStoredRow(key, &found);
        if (found) {
            const int row = int(m_rows.size());
            beginInsertRows({}, row, row);
            m_rows.push_back({std::move(values), key});
            endInsertRows();
        }
    }
    return key;
}

int QueryTableModel::BeginInsert() {
    if (!IsEditable()) throw AppError(QStringLiteral("The rows shown cannot be changed."));
    // Only one insert can be pending; asking again returns the same row.
    if (m_pending >= 0) return m_pending;
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    // The new row starts with invalid (NULL) values and an invalid key.
    m_rows.push_back({std::vector<QVariant>(size_t(m_names.size())), {}});
    m_pending = row;
    m_pendingSet.clear();
    endInsertRows();
    return row;
}

void QueryTableModel::PostInsert() {
    if (m_pending < 0) return;
    QHash<int, QVariant> values;
    const Row& pending = m_rows[size_t(m_pending)];
    // Only the columns set are sent, so every other column takes its table default.
    for (const int c : std::as_const(m_pendingSet)) values.insert(c, pending.values[size_t(c)]);
    const int row = m_pending;
    m_pending = -1;
    QVariant key;
    try {
        key = InsertStored(values);
    } catch (...) {
        // On failure the row stays pending with the values set, so PostInsert can be retried.
        m_pending = row;
        throw;
    }
    m_pendingSet.clear();
    bool found = false;
    std::vector<QVariant> stored = ReadStoredRow(key, &found);
    // The row stays in place and takes the stored values and the new key.
    if (found) m_rows[size_t(row)] = {std::move(stored), key};
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryTableModel::CancelInsert() {
    if (m_pending < 0) return;
    const int row = m_pending;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    m_pending = -1;
    m_pendingSet.clear();
    endRemoveRows();
}

int QueryTableModel::DeleteRows(QList<int> Rows) {
    if (!IsEditable()) throw AppError(QStringLiteral("The rows shown cannot be changed."));
    // A pending row in the list is only dropped from the model. It is the last row, so the other
    // indexes are unaffected.
    if (m_pending >= 0 && Rows.removeAll(m_pending) > 0) CancelInsert();
    std::sort(Rows.begin(), Rows.end());
    Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
    // Example: [5, 2, 5] becomes [2, 5]; indexes outside m_rows are dropped.
    Rows.removeIf([this](int row) { return row < 0 || row >= int(m_rows.size()); });
    int deleted = 0;
    m_store.RunWrite([&] {
        // The count restarts each time the lambda runs.
        deleted = 0;
        TQuery remove(m_store);
        remove.SetSQL(QStringLiteral("DELETE FROM ") + QuoteName(m_writeTable) + QStringLiteral(" WHERE ") + m_keyName +
                      QStringLiteral("=:k"));
        for (const int row : std::as_const(Rows)) {
            Bind(remove, QStringLiteral("k"), m_rows[size_t(row)].key);
            deleted += remove.ExecSQL();
        }
    });
    // Rows are removed from the highest index down, so the lower indexes stay valid.
    for (auto it = Rows.crbegin(); it != Rows.crend(); ++it) {
        beginRemoveRows({}, *it, *it);
        m_rows.erase(m_rows.begin() + *it);
        endRemoveRows();
    }
    return deleted;
}

int QueryTableModel::DeleteKeys(const QList<QVariant>& Keys) {
    if (!IsEditable()) throw AppError(QStringLiteral("The rows shown cannot be changed."));
    int deleted = 0;
    m_store.RunWrite([&] {
        deleted = 0;
        TQuery remove(m_store);
        remove.SetSQL(QStringLiteral("DELETE FROM ") + QuoteName(m_writeTable) + QStringLiteral(" WHERE ") + m_keyName +
                      QStringLiteral("=:k"));
        for (const QVariant& key : Keys) {
            Bind(remove, QStringLiteral("k"), key);
            deleted += remove.ExecSQL();
        }
    });
    // Keys not held are deleted in the database only. The pending row's index moves down when a
    // row before it leaves.
    for (const QVariant& key : Keys) {
        const int row = RowOfKey(key);
        if (row < 0) continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        if (m_pending > row) --m_pending;
        endRemoveRows();
    }
    return deleted;
}

int QueryTableModel::DeleteAll() {
    if (!IsEditable()) throw AppError(QStringLiteral("The rows shown cannot be changed."));
    int deleted = 0;
    m_store.RunWrite([&] {
        TQuery remove(m_store);
        remove.SetSQL(QStringLiteral("DELETE FROM ") + QuoteName(m_writeTable));
        deleted = remove.ExecSQL();
    });
    // The model is read again from the first block.
    Reset(0);
    return deleted;
}

bool QueryTableModel::IsCell(const QModelIndex& Index) const {
    // Indexes of other models, child indexes and out-of-range cells are rejected.
    return Index.isValid() && Index.model() == this && !Index.parent().isValid() && Index.row() < int(m_rows.size()) &&
           Index.column() < m_names.size();
}

int QueryTableModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : int(m_rows.size()); }

int QueryTableModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : int(m_names.size()); }

QVariant QueryTableModel::data(const QModelIndex& Index, int Role) const {
    if (!IsCell(Index)) return {};
    const QVariant& stored = m_rows[size_t(Index.row())].values[size_t(Index.column())];
    const ColumnKind kind = Kind(Index.column());
    switch (Role) {
        case Qt::DisplayRole:
            // Check-box cells show no text, only their tick.
            if (IsCheckBoxColumn(Index.column())) return {};
            return m_format.Text(stored, kind);
        case Qt::EditRole: return m_format.Text(stored, kind);
        case StoredRole: return stored;
        case Qt::CheckStateRole:
            if (!IsCheckBoxColumn(Index.column())) return {};
            if (stored.isNull()) return Qt::PartiallyChecked;
            // Any value other than 1 reads as unchecked.
            return stored.toLongLong() == 1 ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (kind == ColumnKind::Integer || kind == ColumnKind::Float || kind == ColumnKind::AutoIncrement)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default: return {};
    }
}

QVariant QueryTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < m_names.size())
        return m_names[Section];
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& Index) const {
    if (!IsCell(Index)) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const int c = Index.column();
    // A cell is writable when the model is editable, its column has a write name, and it is not
    // autoincrement. Check-box cells become checkable instead of editable.
    const bool writable = IsEditable() && !m_writeColumns[c].isEmpty() && Kind(c) != ColumnKind::AutoIncrement;
    if (IsCheckBoxColumn(c)) {
        if (writable) result |= Qt::ItemIsUserCheckable;
    } else if (writable) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool QueryTableModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (!IsCell(Index)) return false;
    if (!(flags(Index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    if (Role == Qt::CheckStateRole) {
        if (!IsCheckBoxColumn(Index.column())) return false;
        // Checked stores 1; any other state stores 0.
        return WriteEdit(Index.row(), Index.column(), qint64(Value.toInt() == Qt::Checked ? 1 : 0));
    }
    if (Role != Qt::EditRole && Role != StoredRole) return false;
    return WriteEdit(Index.row(), Index.column(), Value);
}

bool QueryTableModel::WriteEdit(int Row, int Column, const QVariant& Value) {
    m_lastError.clear();
    // The pending row is only changed in the model. Its column is marked so PostInsert writes it.
    if (Row == m_pending) {
        try {
            m_rows[size_t(Row)].values[size_t(Column)] = ToStored(Column, Value);
            m_pendingSet.insert(Column);
        } catch (const AppError& error) {
            m_lastError = error.message();
            emit Failed(error.message());
            return false;
        }
        emit dataChanged(index(Row, Column), index(Row, Column));
        return true;
    }
    try {
        try {
            WriteRow(Row, {{Column, Value}});
        } catch (const RowChangedError& error) {
            // Without a handler the edit is cancelled. Overwrite writes again without the check,
            // and a failure then goes to the outer catch. Reload reads the row again. Cancel and
            // Reload return false with LastError set but emit no Failed.
            const ConflictAnswer answer = m_onConflict ? m_onConflict(Row, error) : ConflictAnswer::Cancel;
            if (answer == ConflictAnswer::Overwrite) {
                WriteRow(Row, {{Column, Value}}, true);
            } else {
                if (answer == ConflictAnswer::Reload) ReloadRow(Row);
                m_lastError = error.message();
                return false;
            }
        }
        return true;
    } catch (const AppError& error) {
        m_lastError = error.message();
        emit Failed(error.message());
        return false;
    }
}
