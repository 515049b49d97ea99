#include "datamanager/CsvImport.h"

#include <QFileInfo>

#include "data/FieldText.h"
#include "data/Query.h"
#include "data/Store.h"
#include "util/CsvFields.h"
#include "util/TextFiles.h"

namespace {
struct Column {
    QString name;
    ColumnKind kind;
};

// The table's columns in order, with their kinds.
QList<Column> ColumnsOf(TStore& store, const QString& table) {
    TQuery q(store);
    q.SetSQL(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuoteName(table)));
    q.Open();
    QList<Column> columns;
    for (int c = 0; c < q.FieldCount(); ++c) columns.append({q.FieldName(c), q.FieldKind(c)});
    q.Close();
    return columns;
}

void BindValue(TQuery& q, const QString& name, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::UnknownType: q.SetNullParam(name); break;
        case QMetaType::Double: q.SetParam(name, value.toDouble()); break;
        case QMetaType::LongLong: q.SetParam(name, value.toLongLong()); break;
        default: q.SetParam(name, value.toString());
    }
}

class Cancelled {};
}  // namespace

int ImportCSVFileIntoTable(TStore& Store, const QString& FileName, const QString& Table, bool SkipTitleLine,
                           const TImportProgress& Progress) {
    if (!QFileInfo::exists(FileName)) return 0;
    const QStringList lines = ReadTextLines(FileName).lines;
    const QList<Column> columns = ColumnsOf(Store, Table);
    QStringList names;
    QStringList params;
    QList<int> written;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].kind == ColumnKind::AutoIncrement) continue;
        written.append(c);
        names.append(QuoteName(columns[c].name));
        params.append(QStringLiteral(":p%1").arg(c));
    }
    QStringList paramNames;
    for (int c = 0; c < columns.size(); ++c) paramNames.append(QStringLiteral("p%1").arg(c));
    const FieldFormat format;
    int added = 0;
    try {
        Store.RunWrite([&] {
            added = 0;
            TQuery insert(Store);
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(QuoteName(Table), names.join(u','), params.join(u','));
            for (int l = SkipTitleLine ? 1 : 0; l < lines.size(); ++l) {
                const QString& line = lines[l];
                if (line.trimmed().isEmpty()) continue;
                insert.SetSQL(sql);
                const QStringList fields = SplitCSVFields(line, u',');
                for (const int c : std::as_const(written)) {
                    const QString text = fields.value(c);
                    QVariant value;
                    try {
                        value = format.Value(text, columns[c].kind);
                    } catch (const AppError& error) {
                        throw AppError(
                            QStringLiteral("Line %1, column %2: %3").arg(l + 1).arg(columns[c].name, error.message()));
                    }
                    BindValue(insert, paramNames[c], value);
                }
                try {
                    insert.ExecSQL();
                } catch (const DatabaseError& error) {
                    throw DatabaseError(
                        QStringLiteral("Line %1 (%2): %3").arg(l + 1).arg(line.left(200), error.message()));
                }
                ++added;
                if (Progress && !Progress(l + 1, int(lines.size()))) throw Cancelled();
            }
        });
    } catch (const Cancelled&) {
        return -1;
    }
    return added;
}
