/*
 * Imports comma-separated records into a database table. ImportCSVFileIntoTable reads the file,
 * guesses and decodes its encoding, splits it with ReadCsvRecords and hands the rows to
 * ImportRecordsIntoTable. That function reads the table's columns and builds one INSERT without
 * the autoincrement columns. It runs every row inside one Store.RunWrite body. Conversion and
 * store errors are thrown again with the file line added, and a cancel leaves the body through a
 * private exception type.
 */
#include "datamanager/CsvImport.h"

#include <QFile>
#include <QFileInfo>

#include "data/FieldText.h"
#include "data/Query.h"
#include "data/Store.h"
#include "datamanager/CsvRecords.h"

namespace {
struct Column {
    QString name;
    ColumnKind kind;
};

// The table's columns in order, with their kinds.
QList<Column> ColumnsOf(TStore& store, const QString& table) {
    TQuery q(store);
    // LIMIT 0 returns no rows, but the result still carries every column's name and kind.
    q.SetSQL(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteName(table)));
    q.Open();
    QList<Column> columns;
    for (int c = 0; c < q.FieldCount(); ++c) columns.append({q.FieldName(c), q.FieldKind(c)});
    q.Close();
    return columns;
}

// An invalid variant binds SQL NULL, doubles and 64-bit integers bind as numbers, and anything
// else binds as text.
void BindValue(TQuery& q, const QString& name, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType: q.SetNullParam(name); break;
        case QMetaType::Double: q.SetParam(name, value.toDouble()); break;
        case QMetaType::LongLong: q.SetParam(name, value.toLongLong()); break;
        default: q.SetParam(name, value.toString());
    }
}

// Null and empty-string fields both count as empty here.
bool IsEmptyRow(const TImportRow& row) {
    for (const QString& field : row.fields)
        if (!field.isEmpty()) return false;
    return true;
}

// Thrown only to leave the RunWrite body, and caught outside it to return -1.
class Cancelled {};
}  // namespace

int ImportRecordsIntoTable(TStore& Store, const QString& Table, const QList<TImportRow>& Rows,
                           const TImportFormat& Format, const TImportProgress& Progress) {
    const QList<Column> columns = ColumnsOf(Store, Table);
    QStringList names;
    QStringList params;
    QList<int> written;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].kind == ColumnKind::AutoIncrement) continue;
        written.append(c);
        names.append(QuoteName(columns[c].name));
        // Placeholders are named by column index, not by position among the written columns. If
        // column 0 is the autoincrement, column 1 still binds :p1.
        params.append(QStringLiteral(":p%1").arg(c));
    }
    QStringList paramNames;
    // Built for every column, so that paramNames[c] lines up with columns[c] and with field c.
    for (int c = 0; c < columns.size(); ++c) paramNames.append(QStringLiteral("p%1").arg(c));
    int added = 0;
    try {
        Store.RunWrite([&] {
            // Reset inside the body, so the returned count comes only from the run of it that
            // finished.
            added = 0;
            TQuery insert(Store);
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(QuoteName(Table), names.join(u','), params.join(u','));
            for (int r = 0; r < Rows.size(); ++r) {
                const TImportRow& row = Rows[r];
                if (IsEmptyRow(row)) continue;
                insert.SetSQL(sql);
                for (const int c : std::as_const(written)) {
                    // A row with fewer fields than columns gets a null QString here, the same as
                    // an empty unquoted field.
                    const QString text = row.fields.value(c);
                    QVariant value;
                    try {
                        value = ImportValue(text, columns[c].kind, Format);
                    } catch (const AppError& error) {
                        throw AppError(QStringLiteral("Line %1, column %2: %3")
                                           .arg(row.line)
                                           .arg(columns[c].name, error.message()));
                    }
                    BindValue(insert, paramNames[c], value);
                }
                try {
                    insert.ExecSQL();
                } catch (const DatabaseError& error) {
                    // The failing record is quoted joined with commas and cut to 200 characters,
                    // so a long record does not flood the message.
                    throw DatabaseError(QStringLiteral("Line %1 (%2): %3")
                                            .arg(row.line)
                                            .arg(row.fields.join(u',').left(200), error.message()));
                }
                ++added;
                // Done is the record's position in Rows, skipped empty rows included. Record 5 of
                // 10 reports (5, 10) even when record 3 was empty and skipped.
                if (Progress && !Progress(r + 1, int(Rows.size()))) throw Cancelled();
            }
        });
    } catch (const Cancelled&) {
        return -1;
    }
    return added;
}

int ImportCSVFileIntoTable(TStore& Store, const QString& FileName, const QString& Table, bool SkipTitleLine,
                           const TImportProgress& Progress, const TImportFormat& Format) {
    // A missing path or a folder adds nothing and throws nothing.
    if (!QFileInfo(FileName).isFile()) return 0;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) throw FileError("Could not read " + FileName + ": " + file.errorString());
    const QByteArray bytes = file.readAll();
    // The empty braces give ReadCsvRecords TCsvSyntax's default delimiter and qualifier.
    const QList<TCsvRecord> records = ReadCsvRecords(DecodeImportText(bytes, GuessImportEncoding(bytes)), {});
    QList<TImportRow> rows;
    // The title record is dropped by record, not by physical line, and each row keeps its own file
    // line for messages.
    for (qsizetype r = SkipTitleLine ? 1 : 0; r < records.size(); ++r)
        rows.append({records[r].line, records[r].fields});
    return ImportRecordsIntoTable(Store, Table, rows, Format, Progress);
}
