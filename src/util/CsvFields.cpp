/*
 * Reads lines of separated values in which double quotes group text that holds separators, and a
 * doubled quote stands for one literal quote. ExtractCSVField first walks to the start of a field
 * and then collects it; SplitCSVFields collects every field in one pass under the same rules. Both
 * remove one pair of enclosing quotes and then trim characters up to space. CountCSVFields only
 * counts the separators outside quotes.
 */
#include "util/CsvFields.h"

namespace {
constexpr QChar Quote('"');

bool isQuotePair(const QString& line, qsizetype i) {
    return line.at(i) == Quote && i + 1 < line.size() && line.at(i + 1) == Quote;
}

// Blanks and control characters, as a trim of the field removes them.
QString trimmedField(const QString& text) {
    // Every character with a code at or below space counts as blank, so tabs and line breaks at
    // either end are removed too.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= ' ') ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ') --last;
    return text.mid(first, last - first);
}

// Index of the first character of field number index, or -1 when the line has fewer fields.
qsizetype startOfField(const QString& line, QChar separator, int index) {
    bool inQuotes = false;
    int field = 0;
    qsizetype i = 0;
    while (field < index && i < line.size()) {
        // A doubled quote is skipped whole, so it does not flip inQuotes. Example: in a;"b;c";d
        // the semicolon inside the quotes is not counted, and field 2 starts at d.
        if (isQuotePair(line, i)) {
            i += 2;
            continue;
        }
        if (line.at(i) == Quote)
            inQuotes = !inQuotes;
        else if (line.at(i) == separator && !inQuotes)
            ++field;
        ++i;
    }
    // A line with too few separators ends the loop with field below index. "a;" still has a field
    // 1, which is empty and starts at the end of the line.
    return field == index ? i : -1;
}
}  // namespace

QString ExtractCSVField(const QString& Line, QChar Separator, int Index) {
    if (Index < 0) return {};
    qsizetype i = startOfField(Line, Separator, Index);
    if (i < 0) return {};

    bool inQuotes = false;
    QString collected;
    // Quotes stay in collected while they flip inQuotes; only the enclosing pair is removed
    // afterwards.
    while (i < Line.size() && !(Line.at(i) == Separator && !inQuotes)) {
        if (isQuotePair(Line, i)) {
            collected += Quote;
            i += 2;
            continue;
        }
        if (Line.at(i) == Quote) inQuotes = !inQuotes;
        collected += Line.at(i);
        ++i;
    }
    // Example: "x""y" collects "x"y" and unquotes to x"y, and a lone quote unquotes to the empty
    // text.
    if (collected.startsWith(Quote) && collected.endsWith(Quote))
        collected = collected.size() > 2 ? collected.mid(1, collected.size() - 2) : QString();
    return trimmedField(collected);
}

QStringList SplitCSVFields(const QString& Line, QChar Separator) {
    QStringList fields;
    QString field;
    bool inQuotes = false;
    const auto finish = [&] {
        if (field.startsWith(Quote) && field.endsWith(Quote))
            field = field.size() > 2 ? field.mid(1, field.size() - 2) : QString();
        fields.append(trimmedField(field));
        field.clear();
    };
    for (qsizetype i = 0; i < Line.size(); ++i) {
        if (isQuotePair(Line, i)) {
            field += Quote;
            // Together with the loop's own ++i, this skips both quotes of the pair.
            ++i;
            continue;
        }
        if (Line.at(i) == Quote)
            inQuotes = !inQuotes;
        else if (Line.at(i) == Separator && !inQuotes) {
            finish();
            continue;
        }
        field += Line.at(i);
    }
    // The last field is finished after the loop, so n separators outside quotes give n + 1 fields,
    // and an empty line gives one empty field.
    finish();
    return fields;
}

int CountCSVFields(const QString& Line, QChar Separator) {
    if (Line.isEmpty()) return 0;
    bool inQuotes = false;
    int count = 1;
    for (QChar c : Line) {
        // A doubled quote flips inQuotes twice and leaves it as before, so it needs no special
        // case here.
        if (c == Quote)
            inQuotes = !inQuotes;
        else if (c == Separator && !inQuotes)
            ++count;
    }
    return count;
}
