/*
 * Moves records through the clipboard and runs Replace All. RecordLine writes one record.
 * SplitRecordLines cuts a pasted text into lines, and RecordFields reads each line, trying the
 * strict escaped form first. PasteRecords inserts the result through the model in one write
 * transaction and can delete the cut records there too. RowsHolding finds matching texts, and both
 * CountReplaceRows and ReplaceAll build on it.
 */
#include "datamanager/RecordOperations.h"

#include "data/FieldText.h"
#include "data/QueryTableModel.h"
#include "data/Store.h"
#include "data/fDM.h"
#include "util/CsvFields.h"

QString RecordLine(const QStringList& Values) {
    QStringList quoted;
    // Example: He said "hi" becomes "He said ""hi""". The loop variable is a copy, so replace
    // leaves Values untouched.
    for (QString value : Values) quoted.append(u'"' + value.replace(u'"', QLatin1String("\"\"")) + u'"');
    return quoted.join(u',');
}

QStringList SplitRecordLines(const QString& Text) {
    // With an even count, a doubled quote flips inQuotes twice and leaves it unchanged, and CR LF
    // counts as one break. Example: "a<LF>b",c<CR><LF>d gives the lines "a<LF>b",c and d. A text
    // ending in a break yields a last empty line.
    if (Text.count(u'"') % 2 != 0) {
        QString text = Text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        return text.split(u'\n');
    }
    QStringList lines;
    QString line;
    bool inQuotes = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'"') inQuotes = !inQuotes;
        if (!inQuotes && (c == u'\r' || c == u'\n')) {
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
            lines.append(line);
            line.clear();
            continue;
        }
        line += c;
    }
    lines.append(line);
    return lines;
}

namespace {
// Strict reading of the escaped form; false when the line is not written that way.
bool ReadEscapedFields(const QString& line, QStringList* fields) {
    QString field;
    qsizetype i = 0;
    while (true) {
        while (i < line.size() && line[i] == u' ') ++i;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            while (true) {
                // An opening quote without a closing one means the line is not in the escaped
                // form.
                if (i >= line.size()) return false;
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < line.size() && line[i] == u' ') ++i;
            // After a closing quote only blanks may come before the comma, so "ab"c fails here and
            // goes to the fallback reader.
            if (i < line.size() && line[i] != u',') return false;
        } else {
            while (i < line.size() && line[i] != u',') field += line[i++];
            field = field.trimmed();
        }
        fields->append(field);
        field.clear();
        // A trailing comma sends the loop round once more, so "a," reads as two fields, the second
        // empty; an empty line reads as one empty field.
        if (i >= line.size()) return true;
        ++i;  // the comma
    }
}
}  // namespace

QStringList RecordFields(const QString& Line) {
    QStringList fields;
    if (ReadEscapedFields(Line, &fields)) return fields;
    fields.clear();
    const int count = CountCSVFields(Line, u',');
    for (int i = 0; i < count; ++i) fields.append(ExtractCSVField(Line, u',', i));
    return fields;
}

int PasteRecords(TStore& Store, QueryTableModel& Model, const QString& Text, const TCutRecords* Cut) {
    const QStringList lines = SplitRecordLines(Text);
    int added = 0;
    try {
        Store.RunWrite([&] {
            added = 0;
            for (int l = 0; l < lines.size(); ++l) {
                if (lines[l].trimmed().isEmpty()) continue;
                const QStringList fields = RecordFields(lines[l]);
                QHash<int, QVariant> values;
                for (int c = 0; c < Model.columnCount(); ++c)
                    if (Model.Kind(c) != ColumnKind::AutoIncrement) values.insert(c, fields.value(c));
                try {
                    Model.InsertRow(values);
                } catch (const AppError& error) {
                    // The line number counts from 1 over all lines, blank ones included, and only
                    // the first 200 characters of the line are shown.
                    throw AppError(QStringLiteral("Line %1 of the clipboard was not pasted: %2\r\n%3")
                                       .arg(l + 1)
                                       .arg(error.message(), lines[l].left(200)));
                }
                ++added;
            }
            if (Cut) {
                TQuery remove(Store);
                // The deletes run after every insert in the same transaction, so a failed insert
                // also keeps the cut records.
                remove.SetSQL(QStringLiteral("DELETE FROM %1 WHERE %2=:k").arg(QuoteName(Cut->table), Cut->keyName));
                for (const QVariant& key : Cut->keys) {
                    remove.SetParam(QStringLiteral("k"), key.toLongLong());
                    remove.ExecSQL();
                }
            }
        });
    } catch (...) {
        // The model is read again before rethrowing, so it shows the table as it stands after the
        // failure.
        Model.Refresh();
        throw;
    }
    Model.Refresh();
    return added;
}

bool IsReplaceableKind(ColumnKind Kind) {
    return Kind == ColumnKind::Text || Kind == ColumnKind::WideText || Kind == ColumnKind::Memo ||
           Kind == ColumnKind::WideMemo;
}

namespace {
struct TextRow {
    qint64 key;
    QString value;
};

// The rows whose value holds Find.
QList<TextRow> RowsHolding(TStore& Store, const QString& Table, const QString& Column, const QString& Find,
                           Qt::CaseSensitivity Case) {
    TQuery q(Store);
    q.SetSQL(
        QStringLiteral("SELECT _rowid_, %1 FROM %2 WHERE %1 IS NOT NULL").arg(QuoteName(Column), QuoteName(Table)));
    QList<TextRow> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString value = q.AsString(1);
        // The match is made by QString::contains rather than in SQL, so Case applies as Qt
        // compares letters; _rowid_ identifies the row for the later update.
        if (value.contains(Find, Case)) rows.append({q.AsInteger(0), value});
    }
    q.Close();
    return rows;
}
}  // namespace

int CountReplaceRows(TStore& Store, const QString& Table, const QString& Column, const QString& Find,
                     Qt::CaseSensitivity Case) {
    if (Find.isEmpty()) return 0;
    return int(RowsHolding(Store, Table, Column, Find, Case).size());
}

int ReplaceAll(TDM& DM, const QString& Table, const QString& Column, const QString& Find, const QString& Replace,
               Qt::CaseSensitivity Case) {
    if (Find.isEmpty()) throw AppError(QStringLiteral("There is no text to find."));
    int changed = 0;
    TStore& store = DM.Store();
    store.RunWrite([&] {
        changed = 0;
        TQuery update(store);
        update.SetSQL(
            QStringLiteral("UPDATE %1 SET %2=:Value WHERE _rowid_=:k").arg(QuoteName(Table), QuoteName(Column)));
        for (TextRow& row : RowsHolding(store, Table, Column, Find, Case)) {
            // The replacement works on the list's copy of the value; the count of rows changed is
            // the sum of what ExecSQL returns.
            update.SetParam(QStringLiteral("Value"), row.value.replace(Find, Replace, Case));
            update.SetParam(QStringLiteral("k"), row.key);
            changed += update.ExecSQL();
        }
    });
    DM.RowsAffected = changed;
    return changed;
}
