/*
 * Turns one field of an imported text into the value stored for a column kind. A TImportFormat
 * supplies the date order and separator, the century start for two-digit years, the time
 * separator, the decimal symbol and the true and false words. Text kinds keep the field as
 * written, except for one leading apostrophe before a formula-start character, which is taken off;
 * TextForSpreadsheet adds such an apostrophe for export. Dates and times become day counts. A
 * value that cannot be read throws ConversionError, whose message quotes the field.
 */
#include "datamanager/ImportValues.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include "data/DayCount.h"
#include "data/FieldText.h"
#include "settings/Config.h"
#include "util/Errors.h"

namespace {
// Gives messages such as "'abc' is not a valid time".
[[noreturn]] void NotA(const QString& what, const QString& text) {
    throw ConversionError(QStringLiteral("'%1' is not a valid %2").arg(text, what));
}

// These are the characters a spreadsheet may read as the start of a formula.
bool IsFormulaStart(QChar c) { return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r'; }

// Apostrophes followed by a character that starts a formula: the number of apostrophes, or -1.
int ApostrophesBeforeFormula(const QString& text) {
    // "''=1" gives 2, "'abc" gives -1, and a text of apostrophes only gives -1, because nothing
    // follows them.
    int count = 0;
    while (count < text.size() && text[count] == u'\'') ++count;
    return count < text.size() && IsFormulaStart(text[count]) ? count : -1;
}

bool AllDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// With centuryStart 1950, "49" gives 1900 + 49 = 1949, which is below 1950, so the result is 2049;
// "50" gives 1950. Three or four digits are taken as written.
int YearOf(QStringView digits, int centuryStart) {
    const int value = digits.toInt();
    if (digits.size() > 2) return value;
    const int year = centuryStart - centuryStart % 100 + value;
    return year < centuryStart ? year + 100 : year;
}

// "DMY" becomes "D/M/Y" for the message.
QString DateOrderText(const QString& order) {
    QString text;
    for (const QChar c : order) text += (text.isEmpty() ? QString() : QStringLiteral("/")) + c;
    return text;
}

// A month written as its name or its short name, in the user's language or in English; 0 for none.
int MonthNamed(const QString& text) {
    // The user's locale is tried before the C locale, each with short and long, format and
    // standalone names, compared without case, so "mar" and "March" both give 3.
    const QString name = text.trimmed();
    for (const QLocale& locale : {QLocale(), QLocale::c()})
        for (int month = 1; month <= 12; ++month)
            for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
                if (name.compare(locale.monthName(month, type), Qt::CaseInsensitive) == 0 ||
                    name.compare(locale.standaloneMonthName(month, type), Qt::CaseInsensitive) == 0)
                    return month;
    return 0;
}

QDate ReadDate(const QString& text, const TImportFormat& format) {
    QChar separator = format.dateSeparator.isEmpty() ? QChar() : format.dateSeparator[0];
    // With no separator set, the first non-digit of the text is used: "11 Mar 2026" splits at
    // blanks.
    if (separator.isNull())
        for (const QChar c : text)
            if (!c.isDigit()) {
                separator = c;
                break;
            }
    if (separator.isNull()) return {};
    const QStringList parts = text.split(separator);
    // An order that is not three letters long refuses every date.
    if (parts.size() != 3 || format.dateOrder.size() != 3) return {};
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        // Only a month part may be a name, as in "11 Mar 2026" with DMY, which gives day 11, month
        // 3, year 2026.
        if (format.dateOrder[i] == u'M' && !AllDigits(part)) {
            month = MonthNamed(part);
            if (month == 0) return {};
            continue;
        }
        if (!AllDigits(part)) return {};
        switch (format.dateOrder[i].unicode()) {
            case 'D':
                if (part.size() > 2) return {};
                day = part.toInt();
                break;
            case 'M':
                if (part.size() > 2) return {};
                month = part.toInt();
                break;
            case 'Y':
                if (part.size() > 4) return {};
                year = YearOf(part, format.centuryStart);
                break;
            default: return {};
        }
    }
    // A day or month that never was given stays 0, and an impossible date such as 31/02 also gives
    // an invalid QDate, which callers treat as a refusal.
    return QDate(year, month, day);
}

// The word after a time that says morning or afternoon: 0 for AM, 1 for PM, -1 for none.
int HalfOfDay(QString word) {
    // Dots are removed, so "p.m." reads as PM. The result -2 stands for a word that is neither AM
    // nor PM, and ReadTime refuses such a time.
    word = word.trimmed().toUpper().remove(u'.');
    if (word.isEmpty()) return -1;
    const QLocale locale;
    if (word == QLatin1String("AM") || word == QLatin1String("A") || word == locale.amText().toUpper().remove(u'.'))
        return 0;
    if (word == QLatin1String("PM") || word == QLatin1String("P") || word == locale.pmText().toUpper().remove(u'.'))
        return 1;
    return -2;
}

// h:m, h:m:s or h:m:s.z, 24-hour or 12-hour with AM or PM after it (with or without a blank).
QTime ReadTime(const QString& text, const TImportFormat& format) {
    const QChar separator = format.timeSeparator.isEmpty() ? QChar(u':') : format.timeSeparator[0];
    qsizetype end = 0;
    // The clock part runs over digits, separators, dots and commas; the rest is taken as the AM/PM
    // word, so "9:05pm" gives the clock "9:05" and the word "pm".
    while (end < text.size() &&
           (text[end].isDigit() || text[end] == separator || text[end] == u'.' || text[end] == u','))
        ++end;
    const int half = HalfOfDay(text.mid(end));
    if (half == -2) return {};
    QString clock = text.left(end);
    QString fraction;
    // Milliseconds are split off only when the time separator is not a dot; with a dot, "10.30.15"
    // is split into its three parts.
    const qsizetype dot = clock.indexOf(QRegularExpression(QStringLiteral("[.,]\\d+$")));
    if (dot > 0 && separator != u'.') {
        fraction = clock.mid(dot + 1);
        clock.truncate(dot);
    }
    const QStringList parts = clock.split(separator);
    if (parts.size() < 2 || parts.size() > 3) return {};
    for (const QString& part : parts)
        if (!AllDigits(part) || part.size() > 2) return {};
    int hour = parts[0].toInt();
    const int minute = parts[1].toInt();
    const int second = parts.size() > 2 ? parts[2].toInt() : 0;
    // Milliseconds need seconds, so "10:30.5" is refused.
    if (fraction.size() > 3 || (!fraction.isEmpty() && parts.size() < 3)) return {};
    // The fraction is padded to three digits: "5" is 500 ms and "25" is 250 ms.
    const int msec = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    if (half >= 0) {
        if (hour < 1 || hour > 12) return {};
        // For 12-hour times, 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
        hour = hour % 12 + 12 * half;
    }
    return QTime(hour, minute, second, msec);
}

// A date, optionally followed by a time (after a blank or a T), as day count.
// The date may hold blanks itself ("11 Mar 2026"): each blank (or a T before a digit) is tried as
// the place where the time begins.
bool ReadDateTime(const QString& text, const TImportFormat& format, double* days) {
    const QDate whole = ReadDate(text, format);
    if (whole.isValid()) {
        *days = DateToDays(whole);
        return true;
    }
    // For "11 Mar 2026 14:00", the cuts at "11" and "11 Mar" give no date; the cut after "2026"
    // gives the date, and "14:00" is read as its time. "2026-03-11T14:00" is cut at the T.
    for (qsizetype cut = 1; cut + 1 < text.size(); ++cut) {
        if (text[cut] != u' ' && !(text[cut] == u'T' && text[cut + 1].isDigit())) continue;
        const QDate date = ReadDate(text.left(cut), format);
        if (!date.isValid()) continue;
        const QTime time = ReadTime(text.mid(cut + 1).trimmed(), format);
        // Once a date prefix reads, a time that does not read refuses the field; later cuts are
        // not tried.
        if (!time.isValid()) return false;
        *days = DateTimeToDays(QDateTime(date, time, Qt::UTC));
        return true;
    }
    return false;
}

double ReadNumber(const QString& text, const TImportFormat& format) {
    const QString decimal = format.decimalSymbol.isEmpty() ? QStringLiteral(".") : format.decimalSymbol;
    const QString group =
        decimal == QLatin1String(",") ? QStringLiteral("[. \u00A0\u202F]") : QStringLiteral("[, \u00A0\u202F]");
    const QRegularExpression grouped(
        QStringLiteral("^[-+]?\\d{1,3}(%1\\d{3})+(%2\\d*)?$").arg(group, QRegularExpression::escape(decimal)));
    QString plain = text;
    // Group characters are removed only when the whole text is grouped in threes. With a comma
    // decimal, "1.234,5" becomes "1234,5"; with a dot decimal, "12,34" keeps its comma and then
    // fails to read.
    if (grouped.match(text).hasMatch()) plain.remove(QRegularExpression(group));
    if (decimal != QLatin1String(".")) {
        // Under a comma decimal, a dot left after ungrouping refuses the field, as in "1.5".
        if (plain.contains(u'.')) NotA(QStringLiteral("number with the decimal symbol ") + decimal, text);
        plain.replace(decimal, QStringLiteral("."));
    }
    bool ok = false;
    // The C locale reads only '.' as the decimal point, which is why the decimal symbol was
    // swapped for one.
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok) NotA(QStringLiteral("number with the decimal symbol ") + decimal, text);
    return value;
}
}  // namespace

TImportFormat TImportFormat::OfProgram() {
    TImportFormat format;
    const QString pattern = TConfig::ShortDateFormat();
    QString order;
    for (const QChar c : pattern) {
        // For "dd/MM/yyyy" the first d, M and y give the order "DMY", and the first non-letter,
        // '/', gives the separator.
        const QChar part = c == u'd' ? u'D' : c == u'M' ? u'M' : c == u'y' ? u'Y' : QChar();
        if (!part.isNull() && !order.contains(part)) order += part;
        if (!c.isLetter() && format.dateSeparator.isEmpty()) format.dateSeparator = c;
    }
    // The order is kept only when all three letters occur in the pattern.
    if (order.size() == 3) format.dateOrder = order;
    const QLocale locale;
    // The first character that is neither a letter nor a blank in the locale's long time format,
    // such as ':' in "HH:mm:ss", becomes the time separator.
    for (const QChar c : locale.timeFormat(QLocale::LongFormat))
        if (!c.isLetter() && c != u' ') {
            format.timeSeparator = c;
            break;
        }
    format.decimalSymbol = locale.decimalPoint();
    format.trueLiteral = QStringLiteral("True");
    format.falseLiteral = QStringLiteral("False");
    return format;
}

QVariant ImportValue(const QString& Field, ColumnKind Kind, const TImportFormat& Format) {
    // A null field, such as an unquoted empty field, gives a null value for every kind; a quoted
    // empty field reaches text kinds as an empty text.
    if (Field.isNull()) return {};
    if (IsTextKind(Kind)) {
        // Only one apostrophe is removed, so "''=1" is stored as "'=1", undoing
        // TextForSpreadsheet.
        if (ApostrophesBeforeFormula(Field) > 0) return Field.mid(1);
        return Field;
    }
    const QString text = Field.trimmed();
    // A non-text field holding only blanks gives a null value.
    if (text.isEmpty()) return {};
    switch (Kind) {
        case ColumnKind::Date:
        case ColumnKind::DateTime:
        case ColumnKind::TimeStamp: {
            double days = 0;
            if (!ReadDateTime(text, Format, &days))
                NotA(QStringLiteral("date (%1) or date and time").arg(DateOrderText(Format.dateOrder)), Field);
            return days;
        }
        case ColumnKind::Time: {
            const QTime time = ReadTime(text, Format);
            if (!time.isValid()) NotA(QStringLiteral("time"), Field);
            return TimeToDays(time);
        }
        case ColumnKind::Boolean: {
            // The true word is compared without case, and "1" or "-1" also mean true.
            if (text.compare(Format.trueLiteral, Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
                text == QLatin1String("-1"))
                return qint64(1);
            if (text.compare(Format.falseLiteral, Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
                return qint64(0);
            throw ConversionError(
                QStringLiteral("'%1' is neither %2 nor %3").arg(Field, Format.trueLiteral, Format.falseLiteral));
        }
        case ColumnKind::Integer:
        case ColumnKind::AutoIncrement: {
            bool ok = false;
            // The trimmed text must be a whole number, so "1.0" is refused.
            const qint64 value = text.toLongLong(&ok);
            if (!ok) NotA(QStringLiteral("whole number"), Field);
            return value;
        }
        case ColumnKind::Float: return ReadNumber(text, Format);
        default: return Field;
    }
}

// "=SUM(A1)" becomes "'=SUM(A1)" and "'=x" becomes "''=x", so importing removes exactly the one
// apostrophe added here; "abc" is left unchanged.
QString TextForSpreadsheet(const QString& Text) { return ApostrophesBeforeFormula(Text) >= 0 ? u'\'' + Text : Text; }
