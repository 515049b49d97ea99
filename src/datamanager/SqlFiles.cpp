#include "datamanager/SqlFiles.h"

#include "data/QueryTableModel.h"
#include "util/Conversions.h"
#include "util/TextFiles.h"

namespace {
QString OneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\n', u' ');
    return text;
}

QString DoubleQuoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

bool IsDateKind(ColumnKind kind) {
    return kind == ColumnKind::Date || kind == ColumnKind::Time || kind == ColumnKind::DateTime ||
           kind == ColumnKind::TimeStamp;
}

// A stored value as the script writes it.
QString SqlValue(const QVariant& stored, ColumnKind kind, const QString& text) {
    if (stored.isNull()) return QStringLiteral("NULL");
    const bool number = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    if (IsDateKind(kind) && number) return DoubleQuoted(FloatToDotText(stored.toDouble()));
    if (stored.typeId() == QMetaType::Double) return FloatToDotText(stored.toDouble());
    if (stored.typeId() == QMetaType::LongLong) return QString::number(stored.toLongLong());
    return DoubleQuoted(OneLine(text));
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

bool IsSelectStatementText(const QString& Text) { return Text.toUpper().contains(QLatin1String("SELECT ")); }

QString DataSetToCSV(QueryTableModel& DataSet) {
    ReadAll(DataSet);
    QString csv;
    for (int r = 0; r < DataSet.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < DataSet.columnCount(); ++c) values.append(DoubleQuoted(OneLine(DataSet.Text(r, c))));
        csv += values.join(u',') + QStringLiteral("\r\n");
    }
    return csv;
}

void ExportDataSetToCSV(const QString& FileName, QueryTableModel& DataSet) {
    QString csv = DataSetToCSV(DataSet);
    if (csv.endsWith(QLatin1String("\r\n"))) csv.chop(2);
    WriteTextLines(FileName, csv.isEmpty() ? QStringList() : csv.split(QStringLiteral("\r\n")),
                   TextEncoding::Local8Bit);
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
