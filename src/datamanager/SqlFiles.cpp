/*
 * Guards and exports for the data manager's SQL file commands. The three guards inspect statement
 * text before it runs, and OpenQueryReadOnly opens a query with SQLite's query_only switch on.
 * DataSetToCSV and DataSetToSQL each read the model to its last row before turning its rows into
 * CSV records or INSERT statements. The two Export functions write those results to a file.
 */
#include "datamanager/SqlFiles.h"

#include "data/FieldText.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "data/SqlStatements.h"
#include "data/Store.h"
#include "datamanager/ImportValues.h"
#include "util/Conversions.h"
#include "util/TextFiles.h"

namespace {
QString DoubleQuoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

// A text constant on one line: each CR and LF as char(13) and char(10) joined on with ||.
QString SqlText(const QString& text) {
    // Example: a CR LF b becomes "a" || char(13) || char(10) || "b"; a text that is only a line
    // break has no quoted piece at all.
    if (!text.contains(u'\r') && !text.contains(u'\n')) return DoubleQuoted(text);
    QStringList pieces;
    QString run;
    for (const QChar c : text) {
        if (c != u'\r' && c != u'\n') {
            run += c;
            continue;
        }
        if (!run.isEmpty()) pieces.append(DoubleQuoted(run));
        run.clear();
        pieces.append(c == u'\r' ? QStringLiteral("char(13)") : QStringLiteral("char(10)"));
    }
    if (!run.isEmpty()) pieces.append(DoubleQuoted(run));
    return pieces.join(QStringLiteral(" || "));
}

bool IsDateKind(ColumnKind kind) {
    return kind == ColumnKind::Date || kind == ColumnKind::Time || kind == ColumnKind::DateTime ||
           kind == ColumnKind::TimeStamp;
}

// A stored value as the script writes it.
QString SqlValue(const QVariant& stored, ColumnKind kind, const QString& text) {
    // Date and time kinds holding a number are written as their day count in quotes, and other
    // doubles and integers go unquoted. Every other value is written from its displayed text, not
    // its stored value.
    if (stored.isNull()) return QStringLiteral("NULL");
    const bool number = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    if (IsDateKind(kind) && number) return DoubleQuoted(FloatToDotText(stored.toDouble()));
    if (stored.typeId() == QMetaType::Double) return FloatToDotText(stored.toDouble());
    if (stored.typeId() == QMetaType::LongLong) return QString::number(stored.toLongLong());
    return SqlText(text);
}

void ReadAll(QueryTableModel& dataSet) {
    while (dataSet.canFetchMore()) dataSet.fetchMore();
}
}  // namespace

bool IsActionStatementText(const QString& Text) {
    const QString upper = Text.toUpper();
    return upper.contains(QLatin1String("INSERT")) || upper.contains(QLatin1String("UPDATE")) ||
           upper.contains(QLatin1String("DELETE"));
}

bool IsSelectStatementText(const QString& Text) {
    for (const TSqlStatement& statement : SplitSqlStatements(Text))
        if (statement.words.contains(QLatin1String("SELECT"))) return true;
    return false;
}

QString TransactionControlRefusal(const QString& Text) {
    static const QStringList refused{"BEGIN",   "COMMIT", "END",    "ROLLBACK", "SAVEPOINT",
                                     "RELEASE", "ATTACH", "DETACH", "VACUUM"};
    for (const TSqlStatement& statement : SplitSqlStatements(Text)) {
        // Only the first word of each statement is compared, so these words elsewhere in a
        // statement do not count.
        const QString word = statement.words.value(0);
        if (refused.contains(word))
            return QStringLiteral(
                       "Line %1: %2 cannot run from an SQL file. The file runs as one transaction, all "
                       "or nothing; nothing was changed.")
                .arg(statement.line)
                .arg(word);
    }
    return {};
}

void OpenQueryReadOnly(TStore& Store, TQuery& Query) {
    // query_only is switched off again on both the success and the failure path.
    Store.ExecRaw("PRAGMA query_only=1");
    try {
        Query.Open();
    } catch (...) {
        Store.ExecRaw("PRAGMA query_only=0");
        throw;
    }
    Store.ExecRaw("PRAGMA query_only=0");
}

QString DataSetToCSV(QueryTableModel& DataSet, const QStringList& LeftOut, bool TitleRow) {
    ReadAll(DataSet);
    QList<int> columns;
    for (int c = 0; c < DataSet.columnCount(); ++c)
        if (!LeftOut.contains(DataSet.ColumnName(c), Qt::CaseInsensitive)) columns.append(c);
    QString csv;
    if (TitleRow) {
        QStringList titles;
        for (const int c : std::as_const(columns)) titles.append(DoubleQuoted(DataSet.ColumnName(c)));
        csv += titles.join(u',') + QStringLiteral("\r\n");
    }
    for (int r = 0; r < DataSet.rowCount(); ++r) {
        QStringList values;
        for (const int c : std::as_const(columns)) {
            // NULL gives nothing between the commas while an empty text gives "", so the two stay
            // distinct in the file.
            if (DataSet.StoredValue(r, c).isNull()) {
                values.append(QString());
                continue;
            }
            const QString text = DataSet.Text(r, c);
            values.append(DoubleQuoted(IsTextKind(DataSet.Kind(c)) ? TextForSpreadsheet(text) : text));
        }
        csv += values.join(u',') + QStringLiteral("\r\n");
    }
    return csv;
}

void ExportDataSetToCSV(const QString& FileName, QueryTableModel& DataSet, const QStringList& LeftOut, bool TitleRow) {
    // Records may hold line breaks of their own: the text goes out as one piece.
    QString csv = DataSetToCSV(DataSet, LeftOut, TitleRow);
    // WriteTextLines ends the lines it writes (the SQL export's lines end in CR LF that way), so
    // the text's own last CR LF is dropped; an empty result writes no line.
    if (csv.endsWith(QLatin1String("\r\n"))) csv.chop(2);
    WriteTextLines(FileName, csv.isEmpty() ? QStringList() : QStringList{csv}, TextEncoding::Local8Bit);
}

QStringList ColumnsLeftOutOfCSV(const QString& Table) {
    if (Table.compare(QLatin1String("employees"), Qt::CaseInsensitive) == 0) return {QStringLiteral("password")};
    return {};
}

QStringList DataSetToSQL(QueryTableModel& DataSet, const QString& Table) {
    ReadAll(DataSet);
    QStringList lines;
    for (int r = 0; r < DataSet.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < DataSet.columnCount(); ++c)
            values.append(SqlValue(DataSet.StoredValue(r, c), DataSet.Kind(c), DataSet.Text(r, c)));
        lines.append(QStringLiteral("INSERT INTO %1 VALUES (%2);").arg(Table, values.join(u',')));
    }
    return lines;
}

void ExportDataSetToSQL(const QString& FileName, QueryTableModel& DataSet, const QString& Table) {
    WriteTextLines(FileName, DataSetToSQL(DataSet, Table), TextEncoding::Utf16LE);
}
