/*
 * Guesses a text file's encoding, decodes it and splits the text into delimited records.
 * GuessImportEncoding tries a byte-order mark, then the zero-byte pattern of UTF-16, then UTF-8,
 * else Windows-1252. DecodeImportText strips a matching mark and, for a UTF encoding that fails,
 * names the first bad line. ReadCsvRecords walks the text once with RecordReader, tracking
 * position and line. Every kept record must have as many fields as the first. Format faults throw
 * CsvFormatError, and the records read before the fault can be handed back.
 */
#include "datamanager/CsvRecords.h"

#include <QStringDecoder>

namespace {
const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LEMark("\xFF\xFE", 2);
const QByteArray Utf16BEMark("\xFE\xFF", 2);

const QString Utf8Name = QStringLiteral("UTF-8");
const QString Utf16LEName = QStringLiteral("UTF-16LE");
const QString Utf16BEName = QStringLiteral("UTF-16BE");
const QString Windows1252Name = QStringLiteral("Windows-1252");

// The whole buffer is decoded only to learn whether any sequence was invalid; the text is thrown
// away. Pure ASCII passes.
bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// Some bytes of more than one byte's character in UTF-8: a UTF-8 file with a line in another
// encoding rather than a file in a single-byte code page.
bool HasUtf8Sequences(const QByteArray& bytes) {
    // A lead byte from C2 to F4 followed by a 10xxxxxx byte starts a UTF-8 multibyte character.
    // "é" as C3 A9 matches, while Windows-1252 "é" (E9) before an ASCII letter does not. A
    // mostly-UTF-8 file with one bad line is then still taken as UTF-8, and decoding names that
    // line.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (lead >= 0xC2 && lead <= 0xF4 && (next & 0xC0) == 0x80) return true;
    }
    return false;
}

// Only these names get a decoding error reported.
bool IsUnicode(const QString& encoding) { return encoding.startsWith(QLatin1String("UTF-")); }

// The first line (from 1) whose bytes are not valid in a UTF encoding.
int FirstUndecodableLine(const QByteArray& body, const QString& encoding) {
    // Any encoding but UTF-8 is taken as two bytes per code unit; callers pass only UTF names.
    const bool wide = encoding != Utf8Name;
    const QByteArray newline = !wide                     ? QByteArray("\n")
                               : encoding == Utf16LEName ? QByteArray("\n\0", 2)
                                                         : QByteArray("\0\n", 2);
    int line = 1;
    for (qsizetype start = 0; start < body.size(); ++line) {
        qsizetype end = body.indexOf(newline, start);
        while (wide && end >= 0 && (end - start) % 2 != 0) end = body.indexOf(newline, end + 1);
        const qsizetype stop = end < 0 ? body.size() : end + newline.size();
        // A fresh decoder for each line means one line's state never carries into the next.
        QStringDecoder decoder(encoding.toLatin1().constData());
        const QString decoded = decoder.decode(body.mid(start, stop - start));
        Q_UNUSED(decoded);
        if (decoder.hasError()) return line;
        start = stop;
    }
    // When no line fails, the result is one past the last line, or 1 for an empty body.
    return line;
}

// UTF-16 without a mark: text in Latin letters has a zero in every second byte.
QString Utf16ByZeros(const QByteArray& bytes) {
    // At most 4096 pairs (8192 bytes) are sampled, and fewer than 2 pairs gives no guess.
    const qsizetype pairs = qMin<qsizetype>(bytes.size() / 2, 4096);
    if (pairs < 2) return {};
    int evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        if (bytes[2 * i] == 0) ++evenZeros;
        if (bytes[2 * i + 1] == 0) ++oddZeros;
    }
    // At least 90% of the sampled odd bytes must be zero and no even byte may be zero. "AB" as 41
    // 00 42 00 has 2 of 2 odd zeros and no even zero, so it is taken as UTF-16LE.
    if (oddZeros * 10 >= pairs * 9 && evenZeros == 0) return Utf16LEName;
    if (evenZeros * 10 >= pairs * 9 && oddZeros == 0) return Utf16BEName;
    return {};
}

// Single-byte encodings have no mark, so nothing is stripped for them.
QByteArray MarkOf(const QString& encoding) {
    if (encoding == Utf8Name) return Utf8Mark;
    if (encoding == Utf16LEName) return Utf16LEMark;
    if (encoding == Utf16BEName) return Utf16BEMark;
    return {};
}

// Keeps a reference to the text, which must outlive the reader; ReadCsvRecords uses it only within
// one call.
class RecordReader {
public:
    RecordReader(const QString& text, const TCsvSyntax& syntax) : m_text(text), m_syntax(syntax) {}

    // Appends into the caller's list, so the records read before a throw stay with the caller.
    QList<TCsvRecord> ReadAll(QList<TCsvRecord>& records) {
        while (m_pos < m_text.size()) {
            bool quoted = false;
            TCsvRecord record = ReadRecord(&quoted);
            // A blank line is dropped unless one of its fields opened with the qualifier, so a
            // line holding only "" is kept as one empty field.
            if (!quoted && IsBlank(record)) continue;
            if (!records.isEmpty() && record.fields.size() != records.first().fields.size())
                throw CsvFormatError(QStringLiteral("Line %1: %2 fields where line %3 has %4.")
                                         .arg(record.line)
                                         .arg(record.fields.size())
                                         .arg(records.first().line)
                                         .arg(records.first().fields.size()));
            records.append(std::move(record));
        }
        return records;
    }

private:
    // Nothing but empty fields, or one field of blanks.
    static bool IsBlank(const TCsvRecord& record) {
        // With several fields, only unquoted empties (null) make a record blank; a quoted empty
        // field is non-null.
        if (record.fields.size() == 1) return record.fields.first().trimmed().isEmpty();
        for (const QString& field : record.fields)
            if (!field.isNull()) return false;
        return true;
    }

    bool AtLineBreak() const { return m_pos < m_text.size() && (m_text[m_pos] == u'\r' || m_text[m_pos] == u'\n'); }
    // Steps over one line break (CR LF counts as one) and counts it.
    void SkipLineBreak() {
        // A lone CR or LF also counts as one line.
        if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n') ++m_pos;
        ++m_pos;
        ++m_line;
    }
    [[noreturn]] void Refuse(int line, const QString& what) const {
        throw CsvFormatError(QStringLiteral("Line %1: %2").arg(line).arg(what));
    }
    void CheckNul(QChar c, int field) const {
        if (c.unicode() == 0)
            Refuse(m_line,
                   QStringLiteral("field %1 holds a NUL character (is the file in another encoding?).").arg(field));
    }

    TCsvRecord ReadRecord(bool* quoted) {
        TCsvRecord record;
        record.line = m_line;
        for (;;) {
            const QChar qualifier = m_syntax.qualifier;
            // A null qualifier turns quoting off altogether.
            if (!qualifier.isNull() && m_pos < m_text.size() && m_text[m_pos] == qualifier) *quoted = true;
            record.fields.append(ReadField(int(record.fields.size()) + 1));
            if (m_pos >= m_text.size()) break;
            if (AtLineBreak()) {
                SkipLineBreak();
                break;
            }
            // Any other stop is a delimiter, because ReadField ends only at a delimiter, a line
            // break or the end.
            ++m_pos;  // the delimiter
            // A delimiter as the last character still ends a field, so "a,b," gives 3 fields, the
            // same as "a,b," followed by a line break.
            if (m_pos >= m_text.size()) {
                record.fields.append(QString());
                break;
            }
        }
        return record;
    }

    QString ReadField(int number) {
        const QChar qualifier = m_syntax.qualifier;
        if (!qualifier.isNull() && m_pos < m_text.size() && m_text[m_pos] == qualifier) return ReadQuoted(number);
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != m_syntax.delimiter && !AtLineBreak()) {
            CheckNul(m_text[m_pos], number);
            ++m_pos;
        }
        // An empty unquoted field is a null QString, so it can be told apart from a quoted "".
        return m_pos == start ? QString() : m_text.mid(start, m_pos - start);
    }

    QString ReadQuoted(int number) {
        const QChar qualifier = m_syntax.qualifier;
        // Remembered so that an unclosed quote is reported at the line where it opened, not at the
        // end of the text.
        const int opened = m_line;
        QString field = QStringLiteral("");  // quoted: never null, also when empty
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                Refuse(opened, QStringLiteral("the quote that opens field %1 is never closed.").arg(number));
            const QChar c = m_text[m_pos];
            if (c == qualifier) {
                // A doubled qualifier is one literal qualifier: "a""b" reads as a"b.
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == qualifier) {
                    field += c;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            CheckNul(c, number);
            // A line break inside quotes is kept as written (CR LF as both characters) and
            // counted, so later line numbers stay right.
            if (c == u'\r' || c == u'\n') {
                const qsizetype at = m_pos;
                SkipLineBreak();
                field += m_text.mid(at, m_pos - at);
                continue;
            }
            field += c;
            ++m_pos;
        }
        // After the closing quote only a delimiter, a line break or the end may follow, so "ab"x
        // is refused.
        if (m_pos < m_text.size() && m_text[m_pos] != m_syntax.delimiter && !AtLineBreak())
            Refuse(m_line, QStringLiteral("text after the closing quote of field %1.").arg(number));
        return field;
    }

    const QString& m_text;
    const TCsvSyntax m_syntax;
    qsizetype m_pos = 0;
    int m_line = 1;
};
}  // namespace

QStringList ImportEncodingNames() {
    return {Utf8Name,
            Utf16LEName,
            Utf16BEName,
            Windows1252Name,
            QStringLiteral("ISO-8859-1"),
            QStringLiteral("ISO-8859-15"),
            QStringLiteral("Windows-1250"),
            QStringLiteral("Windows-1251"),
            QStringLiteral("IBM850"),
            QStringLiteral("IBM437"),
            QStringLiteral("Macintosh")};
}

QString GuessImportEncoding(const QByteArray& Bytes) {
    if (Bytes.startsWith(Utf8Mark)) return Utf8Name;
    if (Bytes.startsWith(Utf16LEMark)) return Utf16LEName;
    if (Bytes.startsWith(Utf16BEMark)) return Utf16BEName;
    const QString utf16 = Utf16ByZeros(Bytes);
    if (!utf16.isEmpty()) return utf16;
    // Invalid UTF-8 that still holds UTF-8 sequences is taken as UTF-8, so the decode step reports
    // the line that breaks it.
    if (IsValidUtf8(Bytes) || HasUtf8Sequences(Bytes)) return Utf8Name;
    return Windows1252Name;
}

QString DecodeImportText(const QByteArray& Bytes, const QString& Encoding) {
    const QByteArray mark = MarkOf(Encoding);
    // The mark is stripped only when it matches the chosen encoding; a UTF-8 mark read as
    // Windows-1252 stays in the text as characters.
    const QByteArray body = !mark.isEmpty() && Bytes.startsWith(mark) ? Bytes.mid(mark.size()) : Bytes;
    QStringDecoder decoder(Encoding.toLatin1().constData());
    // A name this system's converters do not know gives an invalid decoder.
    if (!decoder.isValid())
        throw AppError(QStringLiteral("The encoding %1 cannot be read on this system.").arg(Encoding));
    QString text = decoder.decode(body);
    // Only UTF encodings are checked; for the others the decoded text is returned as it is.
    if (decoder.hasError() && IsUnicode(Encoding))
        throw CsvFormatError(QStringLiteral("Line %1: the bytes are not %2. Save the file in one encoding, or choose "
                                            "the encoding it is in.")
                                 .arg(FirstUndecodableLine(body, Encoding))
                                 .arg(Encoding));
    return text;
}

QList<TCsvRecord> ReadCsvRecords(const QString& Text, const TCsvSyntax& Syntax, QList<TCsvRecord>* ReadBefore) {
    QList<TCsvRecord> records;
    try {
        return RecordReader(Text, Syntax).ReadAll(records);
    } catch (const CsvFormatError&) {
        // On a format fault, the records read before it move to *ReadBefore when given, and the
        // error goes on to the caller.
        if (ReadBefore) *ReadBefore = std::move(records);
        throw;
    }
}
