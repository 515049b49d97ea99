/*
 * Converts between stored column values and the texts users read and type, by ColumnKind.
 * FieldFormat compiles three patterns once at construction: the short date, the time with seconds
 * and the time in hours and minutes. Render writes compiled pieces into a fixed UTF-16 buffer, and
 * ReadPieces reads text of exactly the same shape back. When a pattern did not compile, or a text
 * does not match, both fall back to QLocale and further parsers. Text dispatches on the kind and
 * shows unreadable values as plain text. Value throws ConversionError on bad input.
 */
#include "data/FieldText.h"

#include <iterator>

#include "data/DayCount.h"
#include "settings/Config.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/ReadableDates.h"

namespace {

QString FourDigitYears(QString format) {
    // "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already has "yyyy" is left alone, so its year
    // is not widened twice.
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Always throws, which is why the callers after it need no return.
[[noreturn]] void NotA(const QString& what, const QString& text) {
    throw ConversionError(QStringLiteral("'%1' is not a valid %2").arg(text, what));
}

// Values are read by their exact type: QVariant's own conversions look up a converter registry
// behind a lock, which a grid would pay for every cell it paints.
double StoredDays(const QVariant& stored, bool* ok) {
    *ok = true;
    switch (stored.typeId()) {
        case QMetaType::Double: return qvariant_cast<double>(stored);
        case QMetaType::LongLong: return double(qvariant_cast<qint64>(stored));
        case QMetaType::QString: return qvariant_cast<QString>(stored).toDouble(ok);
        // Other types go through QVariant's general conversion, whose ok flag reports failure.
        default: return stored.toDouble(ok);
    }
}

QString PlainText(const QVariant& stored) {
    switch (stored.typeId()) {
        case QMetaType::LongLong: return QString::number(qvariant_cast<qint64>(stored));
        case QMetaType::Double: return FloatToDotText(qvariant_cast<double>(stored));
        case QMetaType::QString: return qvariant_cast<QString>(stored);
        case QMetaType::QByteArray: return QString::fromUtf8(qvariant_cast<QByteArray>(stored));
        default: return stored.toString();
    }
}

}  // namespace

// Texts of a few dozen characters are built in place, without a QString per number.
struct FieldFormat::Buffer {
    // Ninety-six units are enough for a date, a blank and a time; add drops whatever would run
    // past the end instead of writing beyond it.
    char16_t chars[96];
    qsizetype size = 0;
    void add(QStringView text) {
        for (const QChar c : text)
            if (size < qsizetype(std::size(chars))) chars[size++] = c.unicode();
    }
    void addNumber(int value, int width) {
        char16_t digits[12];
        int count = 0;
        // Negated in unsigned arithmetic so the most negative int does not overflow. The digits
        // are stored lowest first and copied out in reverse after padding: addNumber(7, 2) gives
        // "07", addNumber(-5, 2) gives "-05".
        unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
        do {
            digits[count++] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && count < 11);
        if (value < 0) add(u"-");
        for (int i = count; i < width; ++i) add(u"0");
        while (count > 0 && size < qsizetype(std::size(chars))) chars[size++] = digits[--count];
    }
    QString text() const { return QString(reinterpret_cast<const QChar*>(chars), size); }
};

FieldFormat::FieldFormat()
    : m_dateFormat(FourDigitYears(TConfig::ShortDateFormat())),
      m_timeFormat(ReadableTimeWithSecondsFormat(m_locale)),
      m_minutesFormat(ReadableTimeFormat(m_locale)) {
    // A pattern that fails to compile keeps its flag false, and every method that uses it falls
    // back to QLocale with the format text.
    m_dateCompiled = Compile(m_dateFormat, &m_datePieces);
    m_timeCompiled = Compile(m_timeFormat, &m_timePieces);
    m_minutesCompiled = Compile(m_minutesFormat, &m_minutesPieces);
    // Any AM/PM piece in the seconds pattern switches h to a 12-hour reading for all three
    // patterns, and makes ReadPieces refuse an H field.
    for (const Piece& piece : std::as_const(m_timePieces))
        if (piece.field == 'A' || piece.field == 'a') m_twelveHour = true;
    m_amUpper = m_locale.amText().toUpper();
    m_pmUpper = m_locale.pmText().toUpper();
    m_amLower = m_locale.amText().toLower();
    m_pmLower = m_locale.pmText().toLower();
}

// Numeric patterns (d dd M MM yy yyyy h hh H HH m mm s ss AP ap and literal characters) are
// rendered by hand; anything else (month names, quoted text) falls back to QLocale.
bool FieldFormat::Compile(const QString& Pattern, QList<Piece>* Pieces) {
    Pieces->clear();
    for (qsizetype i = 0; i < Pattern.size();) {
        const QChar c = Pattern[i];
        qsizetype run = 1;
        while (i + run < Pattern.size() && Pattern[i + run] == c) ++run;
        const char letter = c.toLatin1();
        if (c == u'A' || c == u'a') {
            // "AP" or "ap" takes two characters and a lone "A" or "a" one; the first letter's case
            // picks upper or lower AM/PM text.
            const bool withP = i + 1 < Pattern.size() && (Pattern[i + 1] == u'P' || Pattern[i + 1] == u'p');
            Pieces->append({letter, 0, {}});
            i += withP ? 2 : 1;
            continue;
        }
        if (QStringLiteral("dMyhHms").contains(c)) {
            // Only widths 1 and 2 are numeric, plus a four-digit year. "MMM", "ddd", "yyy" and a
            // single "y" reject the whole pattern.
            if (run > 2 && !(letter == 'y' && run == 4)) return false;
            if (letter == 'y' && run == 1) return false;
            Pieces->append({letter, int(run), {}});
        } else if (c.isLetter() || c == u'\'') {
            return false;
        } else {
            Pieces->append({0, 0, QString(run, c)});
        }
        i += run;
    }
    return true;
}

void FieldFormat::Render(const QList<Piece>& Pieces, const QDate& Date, const QTime& Time, Buffer& Out) const {
    int year = 0, month = 0, day = 0;
    // An invalid date renders as zeros; the time-only calls pass an empty date, whose fields their
    // pieces never use.
    if (Date.isValid()) Date.getDate(&year, &month, &day);
    const int hour = Time.isValid() ? Time.hour() : 0;
    for (const Piece& piece : Pieces) {
        switch (piece.field) {
            case 0: Out.add(piece.literal); break;
            case 'd': Out.addNumber(day, piece.width); break;
            case 'M': Out.addNumber(month, piece.width); break;
            // A two-digit year shows the last two digits: 2026 gives "26".
            case 'y': Out.addNumber(piece.width == 2 ? year % 100 : year, piece.width); break;
            case 'H': Out.addNumber(hour, piece.width); break;
            // In 12-hour mode, hours 0 and 12 show as 12, and 13 shows as 1.
            case 'h': Out.addNumber(m_twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, piece.width); break;
            case 'm': Out.addNumber(Time.minute(), piece.width); break;
            case 's': Out.addNumber(Time.second(), piece.width); break;
            case 'A': Out.add(hour < 12 ? m_amUpper : m_pmUpper); break;
            case 'a': Out.add(hour < 12 ? m_amLower : m_pmLower); break;
            default: break;
        }
    }
}

QString FieldFormat::DateText(const QDate& Date) const {
    // Uncompiled patterns and invalid dates go to QLocale, which renders both as the locale
    // chooses.
    if (!m_dateCompiled || !Date.isValid()) return m_locale.toString(Date, m_dateFormat);
    Buffer out;
    Render(m_datePieces, Date, {}, out);
    return out.text();
}

// Seconds are shown only where the value has them: a time of day reads in hours and minutes.
bool FieldFormat::ShowsSeconds(const QTime& Time) { return Time.isValid() && Time.second() + Time.msec() > 0; }

QString FieldFormat::TimeText(const QTime& Time) const {
    const bool seconds = ShowsSeconds(Time);
    // 09:05:00 uses the minutes pattern and 09:05:30 the seconds one; milliseconds alone also
    // select seconds, which then show ":00".
    if (!(seconds ? m_timeCompiled : m_minutesCompiled) || !Time.isValid())
        return m_locale.toString(Time, seconds ? m_timeFormat : m_minutesFormat);
    Buffer out;
    Render(seconds ? m_timePieces : m_minutesPieces, {}, Time, out);
    return out.text();
}

QString FieldFormat::DateTimeText(const QDate& Date, const QTime& Time) const {
    // A value at exactly midnight shows as a date alone.
    if (Time.msecsSinceStartOfDay() == 0) return DateText(Date);
    const bool seconds = ShowsSeconds(Time);
    if (!m_dateCompiled || !(seconds ? m_timeCompiled : m_minutesCompiled) || !Date.isValid())
        return DateText(Date) + u' ' + TimeText(Time);
    Buffer out;
    Render(m_datePieces, Date, {}, out);
    out.add(u" ");
    Render(seconds ? m_timePieces : m_minutesPieces, {}, Time, out);
    return out.text();
}

// Reads a text written exactly in a compiled numeric pattern (every number as wide as its field,
// the separators as they stand) without the locale's general parser; false for anything else,
// which the callers then hand to QLocale as before.
bool FieldFormat::ReadPieces(const QList<Piece>& Pieces, QStringView Text, QDate* Date, QTime* Time) const {
    // Minutes and seconds default to 0 so an hours-only pattern still reads; -1 marks a field not
    // yet seen.
    int year = -1, month = -1, day = -1, hour = -1, minute = 0, second = 0;
    int half = -1;  // 0 before noon, 1 after, -1 not given
    qsizetype at = 0;
    for (const Piece& piece : Pieces) {
        if (piece.field == 0) {
            if (!Text.mid(at).startsWith(piece.literal)) return false;
            at += piece.literal.size();
            continue;
        }
        if (piece.field == 'A' || piece.field == 'a') {
            const auto matches = [&](const QString& upper) {
                // Compared without case against the upper form, so "pm" and "PM" both match; an
                // empty AM or PM text never matches.
                return !upper.isEmpty() && Text.mid(at, upper.size()).compare(upper, Qt::CaseInsensitive) == 0;
            };
            if (matches(m_amUpper)) {
                half = 0;
                at += m_amUpper.size();
            } else if (matches(m_pmUpper)) {
                half = 1;
                at += m_pmUpper.size();
            } else {
                return false;
            }
            continue;
        }
        // Width 1 reads one or two digits, width 2 exactly two, width 4 exactly four: "5.3.2026"
        // against d.M.yyyy gives day 5, month 3, year 2026.
        const int most = piece.width == 4 ? 4 : 2;
        const int least = piece.width == 1 ? 1 : piece.width;
        int value = 0, digits = 0;
        while (digits < most && at < Text.size() && Text[at].unicode() >= '0' && Text[at].unicode() <= '9') {
            value = value * 10 + (Text[at].unicode() - '0');
            ++at;
            ++digits;
        }
        if (digits < least) return false;
        switch (piece.field) {
            case 'd': day = value; break;
            case 'M': month = value; break;
            case 'y':
                // Two-digit years are left to QLocale, which settles their century.
                if (piece.width != 4) return false;
                year = value;
                break;
            case 'h': hour = value; break;
            case 'H':
                if (m_twelveHour) return false;  // a 24-hour field beside AM/PM: left to QLocale
                hour = value;
                break;
            case 'm': minute = value; break;
            case 's': second = value; break;
            default: return false;
        }
    }
    // Text left over after the last piece means the shape did not match.
    if (at != Text.size()) return false;
    if (Date) {
        // A zero month or day passes here and is rejected by QDate's validity check below.
        if (year < 1 || month < 0 || day < 0) return false;
        *Date = QDate(year, month, day);
        return Date->isValid();
    }
    if (!Time || hour < 0) return false;
    if (m_twelveHour) {
        if (half < 0 || hour < 1 || hour > 12) return false;
        // hour % 12 + 12 * half turns 12 AM into 0, 12 PM into 12 and 1 PM into 13.
        hour = hour % 12 + 12 * half;
    }
    *Time = QTime(hour, minute, second);
    return Time->isValid();
}

QDate FieldFormat::ParseDate(const QString& Text) const {
    QDate read;
    // Tried in order: the compiled pattern, QLocale with the four-digit format, QLocale with the
    // configured short format (which may have two-digit years), then ISO.
    if (m_dateCompiled && ReadPieces(m_datePieces, Text, &read, nullptr)) return read;
    QDate date = m_locale.toDate(Text, m_dateFormat);
    if (!date.isValid()) date = m_locale.toDate(Text, TConfig::ShortDateFormat());
    if (!date.isValid()) date = QDate::fromString(Text, Qt::ISODate);
    return date;
}

QTime FieldFormat::ParseTime(const QString& Text) const {
    QTime read;
    // The seconds pattern is tried before the minutes pattern; TextToTime's ConversionError
    // becomes an invalid time, so ParseTime itself never throws.
    if (m_timeCompiled && ReadPieces(m_timePieces, Text, nullptr, &read)) return read;
    if (m_minutesCompiled && ReadPieces(m_minutesPieces, Text, nullptr, &read)) return read;
    QTime time = m_locale.toTime(Text, m_timeFormat);
    if (!time.isValid()) time = m_locale.toTime(Text, m_minutesFormat);
    if (time.isValid()) return time;
    try {
        return TextToTime(Text);
    } catch (const ConversionError&) {
        return {};
    }
}

double FieldFormat::ParseDateTime(const QString& Text) const {
    const QString trimmed = Text.trimmed();
    // The date may hold blanks itself ("1 Mar 2026"), the time too ("9:05:00 PM").
    for (qsizetype blank = trimmed.lastIndexOf(u' '); blank > 0; blank = trimmed.lastIndexOf(u' ', blank - 1)) {
        const QDate date = ParseDate(trimmed.left(blank).trimmed());
        if (!date.isValid()) continue;
        const QTime time = ParseTime(trimmed.mid(blank + 1).trimmed());
        // As typed: a local date-time would consult the time zone and move times in a clock change.
        if (time.isValid()) return DateTimeToDays(QDateTime(date, time, Qt::UTC));
    }
    // Without a date-and-time split, the whole text is tried as ISO, then as a date alone, then as
    // a time alone, and only then rejected.
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (iso.isValid()) return DateTimeToDays(iso);
    const QDate date = ParseDate(trimmed);
    if (date.isValid()) return DateToDays(date);
    const QTime time = ParseTime(trimmed);
    if (time.isValid()) return TimeToDays(time);
    NotA(QStringLiteral("date and time"), Text);
}

bool IsTextKind(ColumnKind Kind) {
    switch (Kind) {
        case ColumnKind::Text:
        case ColumnKind::WideText:
        case ColumnKind::Memo:
        case ColumnKind::WideMemo:
        // Unknown kinds count as text, so a typed value is stored unchanged and never rejected.
        case ColumnKind::Unknown: return true;
        default: return false;
    }
}

QString FieldFormat::Text(const QVariant& Stored, ColumnKind Kind) const {
    // NULL is checked before the kind, so every kind shows it as the empty text.
    if (Stored.isNull()) return {};
    bool ok = false;
    switch (Kind) {
        case ColumnKind::Date: {
            const double days = StoredDays(Stored, &ok);
            // A value that can't be read as a day count is shown as it is rather than hidden.
            return ok ? DateText(DaysToDate(days)) : PlainText(Stored);
        }
        case ColumnKind::Time: {
            const double days = StoredDays(Stored, &ok);
            return ok ? TimeText(DaysToTime(days)) : PlainText(Stored);
        }
        case ColumnKind::DateTime:
        case ColumnKind::TimeStamp: {
            const double days = StoredDays(Stored, &ok);
            if (!ok) return PlainText(Stored);
            return DateTimeText(DaysToDate(days), DaysToTime(days));
        }
        case ColumnKind::Boolean:
            if (Stored.typeId() == QMetaType::LongLong) {
                const qint64 value = qvariant_cast<qint64>(Stored);
                // Only the integers 0 and 1 become words; -1, which Value accepts as true, is
                // stored as 1, and any other number is shown as it is.
                if (value == 0 || value == 1) return value == 1 ? QStringLiteral("True") : QStringLiteral("False");
            }
            return PlainText(Stored);
        case ColumnKind::Float:
            // Fifteen significant digits in the locale's notation; a double stored in a non-float
            // column goes through PlainText instead.
            if (Stored.typeId() == QMetaType::Double) return m_locale.toString(qvariant_cast<double>(Stored), 'g', 15);
            return PlainText(Stored);
        default: return PlainText(Stored);
    }
}

QVariant FieldFormat::Value(const QString& Text, ColumnKind Kind) const {
    // Text kinds keep the typed text untrimmed, and an empty text stays an empty string instead of
    // NULL.
    if (IsTextKind(Kind)) return Text;
    const QString text = Text.trimmed();
    // For every other kind, text that is only blanks stores NULL.
    if (text.isEmpty()) return {};
    bool ok = false;
    switch (Kind) {
        case ColumnKind::Date: {
            // A date column that holds a time as well keeps it.
            return ParseDateTime(text);
        }
        case ColumnKind::Time: {
            const QTime time = ParseTime(text);
            if (!time.isValid()) NotA(QStringLiteral("time"), Text);
            return TimeToDays(time);
        }
        case ColumnKind::DateTime:
        case ColumnKind::TimeStamp: return ParseDateTime(text);
        case ColumnKind::Boolean: {
            // Matched after lowercasing, so "Yes" and "TRUE" store 1 and "No" stores 0.
            static const QStringList yes{QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("true"),
                                         QStringLiteral("yes")};
            static const QStringList no{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no")};
            const QString lower = text.toLower();
            if (yes.contains(lower)) return qint64(1);
            if (no.contains(lower)) return qint64(0);
            NotA(QStringLiteral("boolean value"), Text);
        }
        case ColumnKind::Integer:
        case ColumnKind::AutoIncrement: {
            const qint64 value = text.toLongLong(&ok);
            if (!ok) NotA(QStringLiteral("integer value"), Text);
            return value;
        }
        case ColumnKind::Float: {
            double value = m_locale.toDouble(text, &ok);
            // The locale's form is tried first, then the dot form, so "1.5" is read even where the
            // locale writes "1,5".
            if (!ok) value = text.toDouble(&ok);
            if (!ok) NotA(QStringLiteral("floating point value"), Text);
            return value;
        }
        // Kinds not listed keep the original, untrimmed text.
        default: return Text;
    }
}

// Each call builds and compiles a FieldFormat of its own.
QString FieldText(const QVariant& Stored, ColumnKind Kind) { return FieldFormat().Text(Stored, Kind); }

QVariant FieldValueFromText(const QString& Text, ColumnKind Kind) { return FieldFormat().Value(Text, Kind); }

QString QuoteName(const QString& Name) {
    QString quoted = Name;
    // "a`b" becomes "`a``b`".
    quoted.replace(QLatin1String("`"), QLatin1String("``"));
    return u'`' + quoted + u'`';
}

QString QuoteText(const QString& Text) {
    QString quoted = Text;
    // "it's" becomes "'it''s'".
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}
