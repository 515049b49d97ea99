/*
 * Guesses how a delimited text is written. DetectDelimiter picks the first of Tab, semicolon,
 * comma and blank found outside double quotes. Date orders and time formats are kept as texts of
 * comma-terminated candidates: NarrowDateOrders and NarrowTimeFormats read one sample through
 * SampleReader and strike every item the sample rules out, and DetectDateTimeFormats feeds them
 * each field of each line until both lists are down to one item. FirstRowHoldsTitles compares the
 * kind of each first-record value with the kind its column holds below. DateOrderOfPattern turns a
 * date pattern into one of the six orders.
 */
#include "datamanager/ImportDetection.h"

#include <QRegularExpression>

#include "util/CsvFields.h"

namespace {

// Reads a sample the way the detection does: digit runs and single characters between them.
class SampleReader {
public:
    // The sample is trimmed, so blanks around it neither stop the first digit run nor count as the
    // last character.
    explicit SampleReader(const QString& sample) : m_text(sample.trimmed()) {}

    // Gives an empty text when the position is not at a digit; otherwise it moves the position
    // past the whole run.
    QString DigitRun() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    // The character at the position, stepped over, unless it is the last character of the sample.
    bool Next(QChar* taken, bool takeSpace = true) {
        // The last character is never taken: for "12/" the slash ends the sample, so a date or
        // time needs a part after each separator.
        if (m_pos >= m_text.size() - 1) return false;
        // With takeSpace false a blank is left in place, so the blank before an AM or PM word
        // stays for Word to skip.
        if (!takeSpace && m_text[m_pos] == u' ') return false;
        *taken = m_text[m_pos++];
        return true;
    }
    // The word after blanks, when the position is before the last character.
    QString Word() {
        // Characters below code 33 (blanks and control characters) are skipped first, and the word
        // runs up to the next such character.
        if (m_pos >= m_text.size() - 1) return {};
        while (m_pos < m_text.size() && m_text[m_pos].unicode() < 33) ++m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].unicode() >= 33) ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

void Strike(QString& candidates, const QStringList& items) {
    // Each item is removed together with its trailing comma, so the remaining list keeps its form;
    // an item already gone is ignored.
    for (const QString& item : items) candidates.remove(item + u',');
}

// Time formats stand in their list in double quotes, so Strike must look them up in the same form.
QString Quoted(const char* format) { return u'"' + QString::fromLatin1(format) + u'"'; }

}  // namespace

TDelimiterChoice DetectDelimiter(const QStringList& Lines) {
    // Characters inside double quotes are the fields' own (an exported text may hold a Tab).
    QString text;
    bool quoted = false;
    for (const QString& line : Lines) {
        for (const QChar c : line) {
            // The quote state is not reset at line ends, so a quoted field that spans lines stays
            // excluded on the following line.
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted)
                text += c;
        }
        text += u'\n';
    }
    // The checks go by priority, not by count: "a;b;c\td" gives Tab.
    if (text.contains(u'\t')) return TDelimiterChoice::Tab;
    if (text.contains(u';')) return TDelimiterChoice::Semicolon;
    if (text.contains(u',')) return TDelimiterChoice::Comma;
    if (text.contains(u' ')) return TDelimiterChoice::Space;
    return TDelimiterChoice::Other;
}

QChar SetFieldDelimiter(TDelimiterChoice Choice, const QString& OtherText, QChar Current) {
    switch (Choice) {
        case TDelimiterChoice::Tab: return u'\t';
        case TDelimiterChoice::Semicolon: return u';';
        case TDelimiterChoice::Comma: return u',';
        case TDelimiterChoice::Space: return u' ';
        // An empty OtherText keeps the current delimiter; "|x" gives '|'.
        case TDelimiterChoice::Other: return OtherText.isEmpty() ? Current : OtherText[0];
    }
    return Current;
}

// The order matters: when a sample leaves several orders, DetectDateTimeFormats takes the first,
// so "1/2/3" settles on MDY.
QString DateOrderCandidates() { return QStringLiteral("MDY,YMD,DMY,DYM,MYD,YDM,"); }

QString TimeFormatCandidates() {
    QString list;
    // The most detailed formats come first, and this is the order in which the first remaining one
    // is chosen.
    for (const char* format : {"h:m:s.z ampm", "h:m:s ampm", "h:m ampm", "h:m:s.z", "h:m:s", "h:m"})
        list += Quoted(format) + u',';
    return list;
}

// For "25/12/2023": x = 25 strikes MDY and MYD; z = 2023 is over 12 and over 31, which strikes
// DYM, YDM, MYD and YMD, leaving "DMY,". Any samples that fail a check leave the list as it was.
QString NarrowDateOrders(const QString& Sample, QString Candidates, QString& Separator) {
    SampleReader reader(Sample);
    const QString a = reader.DigitRun();
    if (a.isEmpty() || a.size() > 4) return Candidates;
    QChar c1;
    if (!reader.Next(&c1)) return Candidates;
    const QString b = reader.DigitRun();
    // At most one part, the year, may be longer than two digits.
    if (b.isEmpty() || b.size() > 4 || (a.size() > 2 && b.size() > 2)) return Candidates;
    QChar c2;
    if (!reader.Next(&c2) || c2 != c1) return Candidates;
    // The separator is stored once two equal ones are seen, before the third part is checked, and
    // a later sample overwrites it.
    Separator = c1;
    const QString c = reader.DigitRun();
    if (c.isEmpty() || c.size() > 4 || (a.size() > 2 && c.size() > 2) || (b.size() > 2 && c.size() > 2))
        return Candidates;
    // Whatever follows the third digit run is not read, so "25/12/2023 10:30" narrows like
    // "25/12/2023".
    const int x = a.toInt(), y = b.toInt(), z = c.toInt();
    if (x > 12) Strike(Candidates, {"MDY", "MYD"});
    if (y > 12) Strike(Candidates, {"DMY", "YMD"});
    if (z > 12) Strike(Candidates, {"DYM", "YDM"});
    if (x > 31) Strike(Candidates, {"DMY", "DYM", "MDY", "MYD"});
    if (y > 31) Strike(Candidates, {"DMY", "MDY", "YDM", "YMD"});
    if (z > 31) Strike(Candidates, {"DYM", "MYD", "YDM", "YMD"});
    return Candidates;
}

// For "10:30:15 PM": the colon after 30 is taken, so b is true; the blank before PM is not taken,
// so c is false and z is empty; d takes the blank, and w is "PM". The strikes then leave only
// "h:m:s ampm".
QString NarrowTimeFormats(const QString& Sample, QString Candidates, bool& LeadingZero) {
    SampleReader reader(Sample);
    const QString h = reader.DigitRun();
    if (h.isEmpty() || h.size() > 2) return Candidates;
    QChar a;
    if (!reader.Next(&a)) return Candidates;
    const QString m = reader.DigitRun();
    if (m.isEmpty() || m.size() > 2) return Candidates;
    QChar marker;
    // The character between hours and minutes is not compared with ':', so "10.30" reads the same
    // as "10:30".
    const bool b = reader.Next(&marker, false);
    const QString s = reader.DigitRun();
    if (s.size() > 2) return Candidates;
    const bool c = reader.Next(&marker, false);
    const QString z = reader.DigitRun();
    if (z.size() > 3) return Candidates;
    const bool d = reader.Next(&marker);
    const QString w = reader.Word();
    // A word of more than two characters, such as "A.M.", leaves the list unchanged.
    if (w.size() > 2) return Candidates;
    if (!b && s.isEmpty())
        Strike(Candidates, {Quoted("h:m:s.z ampm"), Quoted("h:m:s ampm"), Quoted("h:m:s.z"), Quoted("h:m:s")});
    if (!c && z.isEmpty()) Strike(Candidates, {Quoted("h:m:s.z ampm"), Quoted("h:m:s.z")});
    if (!d && w.isEmpty()) Strike(Candidates, {Quoted("h:m:s.z ampm"), Quoted("h:m:s ampm"), Quoted("h:m ampm")});
    if (d && !w.isEmpty()) Strike(Candidates, {Quoted("h:m:s.z"), Quoted("h:m:s"), Quoted("h:m")});
    if (c && !z.isEmpty())
        Strike(Candidates, {Quoted("h:m:s ampm"), Quoted("h:m ampm"), Quoted("h:m:s"), Quoted("h:m")});
    if (b && !s.isEmpty()) Strike(Candidates, {Quoted("h:m ampm"), Quoted("h:m")});
    // All four digit runs, milliseconds included, must have two or more digits; each call
    // overwrites the flag, so the last sample read decides it.
    LeadingZero = h.size() > 1 && m.size() > 1 && s.size() > 1 && z.size() > 1;
    return Candidates;
}

TDateTimeFormats DetectDateTimeFormats(const QStringList& Lines, QChar Delimiter) {
    QString dates = DateOrderCandidates();
    QString times = TimeFormatCandidates();
    TDateTimeFormats found;
    // The number of fields comes from the first line alone; later lines are read up to that count.
    const int fields = Lines.isEmpty() ? 0 : CountCSVFields(Lines.first(), Delimiter);
    // Checked before each field, so reading stops as soon as both lists are settled.
    const auto settled = [&] { return CountCSVFields(dates, u',') == 2 && CountCSVFields(times, u',') == 2; };
    for (const QString& line : Lines) {
        if (settled()) break;
        for (int j = 0; j < fields && !settled(); ++j) {
            const QString field = ExtractCSVField(line, Delimiter, j);
            const QString firstWord = ExtractCSVField(field, u' ', 0);
            QString rest = field;
            // The rest is the field with its first word and one blank removed. For "25/12/2023
            // 10:30", dates are narrowed from "25/12/2023" and times from "10:30"; a field without
            // a blank is its own rest.
            const qsizetype at = rest.indexOf(firstWord + u' ');
            if (at >= 0) rest.remove(at, firstWord.size() + 1);
            // The whole field is tried as well; for a date such as "25/12/2023", the time
            // narrowing finds a four-digit third run and leaves the time list unchanged.
            dates = NarrowDateOrders(field, dates, found.dateSeparator);
            times = NarrowTimeFormats(field, times, found.leadingZeroInTimes);
            dates = NarrowDateOrders(firstWord, dates, found.dateSeparator);
            times = NarrowTimeFormats(rest, times, found.leadingZeroInTimes);
        }
    }
    // When nothing was struck, the first candidates stay: MDY and "h:m:s.z ampm".
    found.dateOrder = ExtractCSVField(dates, u',', 0);
    found.timeFormat = ExtractCSVField(times, u',', 0);
    return found;
}

QString DateOrderOfPattern(const QString& Pattern, const QString& Separators) {
    QString order = Pattern;
    for (const QChar separator : Separators) order.remove(separator);
    const auto replaceFirst = [&order](const QString& from, const QString& to) {
        const qsizetype at = order.indexOf(from);
        if (at >= 0) order.replace(at, from.size(), to);
    };
    // Only the first occurrence of each letter group is replaced and the comparison is
    // case-sensitive; "dd/mm/yyyy" with separators "/" goes from "ddmmyyyy" to "DMY".
    replaceFirst(QStringLiteral("mm"), QStringLiteral("m"));
    replaceFirst(QStringLiteral("m"), QStringLiteral("M"));
    replaceFirst(QStringLiteral("dd"), QStringLiteral("d"));
    replaceFirst(QStringLiteral("d"), QStringLiteral("D"));
    replaceFirst(QStringLiteral("yyyy"), QStringLiteral("y"));
    replaceFirst(QStringLiteral("yy"), QStringLiteral("y"));
    replaceFirst(QStringLiteral("y"), QStringLiteral("Y"));
    static const QStringList orders{"DMY", "DYM", "MDY", "MYD", "YDM", "YMD"};
    return orders.contains(order) ? order : QString();
}

namespace {
enum class ValueKind { Empty, Number, DateOrTime, Text };

ValueKind KindOfValue(const QString& Value) {
    // Either a dot or a comma counts as the decimal mark here, so "12,5" and "-3.0" are numbers.
    // In the second pattern the date and time are each optional, so "10:30 PM" and
    // "2023-12-25T10:30" both count as dates or times.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d+([.,]\d+)?$)"));
    static const QRegularExpression dateOrTime(QStringLiteral(
        R"(^(\d{1,4}[-/.]\d{1,2}[-/.]\d{1,4})?([ T]?\d{1,2}:\d{2}(:\d{2}([.,]\d+)?)?( ?[AaPp]\.?[Mm]\.?)?)?$)"));
    const QString text = Value.trimmed();
    if (text.isEmpty()) return ValueKind::Empty;
    if (number.match(text).hasMatch()) return ValueKind::Number;
    if (dateOrTime.match(text).hasMatch()) return ValueKind::DateOrTime;
    return ValueKind::Text;
}

// The kind every value of the column has in the records after the first; Text when they differ or
// are texts, Empty when there are none.
ValueKind KindOfColumn(const QList<QStringList>& Records, int Column) {
    // Only records 1 to 100 are read; a record too short for the column gives a null value, which
    // counts as empty and is skipped.
    constexpr int Looked = 100;
    ValueKind kind = ValueKind::Empty;
    for (int r = 1; r < Records.size() && r <= Looked; ++r) {
        const ValueKind here = KindOfValue(Records[r].value(Column));
        if (here == ValueKind::Empty) continue;
        if (kind != ValueKind::Empty && here != kind) return ValueKind::Text;
        kind = here;
    }
    return kind;
}
}  // namespace

bool FirstRowHoldsTitles(const QList<QStringList>& Records) {
    // A single record has nothing below it to compare against.
    if (Records.size() < 2) return false;
    bool titled = false;
    for (int column = 0; column < Records.first().size(); ++column) {
        const ValueKind below = KindOfColumn(Records, column);
        if (below == ValueKind::Empty || below == ValueKind::Text) continue;
        const ValueKind first = KindOfValue(Records.first()[column]);
        // With the first row "Name","Age" over "Ann","31", the Age column is Number below and Text
        // above, so the row holds titles. With "Bob","40" above, it is Number in both places and
        // the answer is false. A first value that is empty, or of another kind that is not text,
        // decides nothing.
        if (first == below) return false;
        if (first == ValueKind::Text) titled = true;
    }
    return titled;
}
