/*
 * Converts between text and numbers, dates and times in fixed formats; the user's locale is
 * consulted only by StartOfWeek, Is24HourClock and TextToFloatOrZero. Parsers that cannot read
 * their input throw ConversionError. The exceptions are ExtractInteger, which gives 0 for text
 * without digits, and TextToFloatOrZero, which gives 0 for any unreadable text. Week starts use
 * the program's own weekday numbering, converted from Qt's numbering in one helper.
 */
#include "util/Conversions.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "util/Errors.h"

namespace {
bool isBlank(QChar c) { return c == ' ' || c == '\t'; }
bool isAsciiDigit(QChar c) { return c >= '0' && c <= '9'; }

// Qt numbers weekdays 1 Monday ... 7 Sunday; the program numbers them 1 Sunday ... 7 Saturday.
int programWeekday(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

// Quoted literals in a time format are removed, so letters inside them are not read as format
// codes.
QString withoutQuotedText(const QString& format) {
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    return QString(format).remove(quoted);
}

QLocale strictNumbers(QLocale locale) {
    // With group separators rejected, "1,000" fails to parse in a locale that groups with commas,
    // instead of being read as 1000.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}
}  // namespace

int ExtractInteger(const QString& Text) {
    // Everything before the first digit or dash is skipped, so "abc12" starts reading at the 1.
    qsizetype i = 0;
    while (i < Text.size() && !isAsciiDigit(Text.at(i)) && Text.at(i) != '-') ++i;

    QString collected;
    // Example: "x-7y" collects "-" and then "7", and stops at "y" to give -7; "--5" stops at the
    // second dash holding only "-", which gives 0.
    for (; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (isAsciiDigit(c)) {
            collected += c;
        } else if (c == '-' && collected.isEmpty()) {
            collected += c;
        } else if (collected == QStringLiteral("-") && isBlank(c)) {
            collected.clear();  // "- 5" reads as 5: the dash was a dash, not a sign
        } else {
            break;
        }
    }
    if (collected.isEmpty() || collected == QStringLiteral("-")) return 0;
    bool ok = false;
    // Digits beyond the range of int make toInt fail, and the call throws instead of wrapping.
    const int value = collected.toInt(&ok);
    if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(collected));
    return value;
}

QString DateToISO(const QDate& Date) { return Date.toString(QStringLiteral("yyyy-MM-dd")); }

QDate ISOToDate(const QString& Text) {
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch match = iso.match(Text);
    // The pattern checks only the shape; QDate rejects impossible values such as month 13 or day
    // 31 of a 30-day month, and those then throw.
    const QDate date = match.hasMatch()
                           ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                           : QDate();
    if (!date.isValid()) throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(Text));
    return date;
}

QString TimeToText(const QTime& Time) { return Time.toString(QStringLiteral("HH:mm:ss")); }

QTime TextToTime(const QString& Text) {
    // Empty text means midnight, but text made only of blanks does not match the pattern and
    // throws.
    if (Text.isEmpty()) return QTime(0, 0);
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(Text);
    // Example: "7:5" gives 07:05:00, while "24:00" matches the pattern but is no valid QTime and
    // throws.
    const QTime time = match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt(),
                                                match.captured(3).isEmpty() ? 0 : match.captured(3).toInt())
                                        : QTime();
    if (!time.isValid()) throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(Text));
    return time;
}

QDate FirstOfMonth(const QDate& Date) { return QDate(Date.year(), Date.month(), 1); }

// Takes the first of the next month minus one day, so December rolls into the next year without a
// special case.
QDate LastOfMonth(int Year, int Month) { return QDate(Year, Month, 1).addMonths(1).addDays(-1); }

QDate StartOfWeekFrom(int FirstDay, const QDate& Date) {
    const int weekday = programWeekday(Date);
    // The number of days to go back, from 0 to 6: FirstDay 2 (Monday) from a Wednesday (4) goes
    // back 2, and FirstDay 8 (Sunday) from a Wednesday goes back 7 - (8 - 4) = 3.
    const int back = weekday >= FirstDay ? weekday - FirstDay : 7 - (FirstDay - weekday);
    return Date.addDays(-back);
}

QDate StartOfWeek(const QDate& Date) {
    // Qt's Monday (1) ... Sunday (7) becomes 2 ... 8, where 8 is Sunday again.
    return StartOfWeekFrom(int(QLocale().firstDayOfWeek()) + 1, Date);
}

bool Is24HourClock() {
    const QString format = withoutQuotedText(QLocale().timeFormat(QLocale::ShortFormat));
    if (format.contains('H')) return true;  // "H" is the 24-hour hour even beside an AM/PM mark
    // Without 'H', a format with no AP or ap mark uses 'h' as the 24-hour hour, as Qt reads it.
    return !format.contains('a', Qt::CaseInsensitive);
}

int MonthOfDate(const QDate& Date) { return Date.month(); }

int YearOfDate(const QDate& Date) { return Date.year(); }

double TextToFloatOrZero(const QString& Text) {
    bool ok = false;
    const double value = strictNumbers(QLocale()).toDouble(Text.trimmed(), &ok);
    return ok ? value : 0.0;
}

QString FloatToDotText(double Value) {
    // Plain digits for everyday magnitudes ("1000000", not "1e+06"); exponents only for the extremes.
    const double magnitude = std::abs(Value);
    // Example: 1000000 gives "1000000" and 0.5 gives "0.5", but 0.00001 takes the exponent form.
    const bool plain = Value == 0.0 || (magnitude >= 1e-4 && magnitude < 1e15);
    return QString::number(Value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

double DotTextToFloat(const QString& Text) {
    bool ok = false;
    // The C locale makes "." the only decimal sign; with group separators rejected, "1,5" throws
    // instead of parsing.
    const double value = strictNumbers(QLocale::c()).toDouble(Text.trimmed(), &ok);
    if (!ok) throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    return value;
}

QString HtmlEscaped(const QString& Text) {
    QString escaped;
    // Room for an eighth more characters covers a few entities without reallocating.
    escaped.reserve(Text.size() + Text.size() / 8);
    // The input is read in one pass, so the '&' of an entity just written is never escaped a
    // second time.
    for (const QChar c : Text) {
        switch (c.unicode()) {
            case '<': escaped += QLatin1String("&lt;"); break;
            case '>': escaped += QLatin1String("&gt;"); break;
            case '&': escaped += QLatin1String("&amp;"); break;
            case '"': escaped += QLatin1String("&quot;"); break;
            case '\'': escaped += QLatin1String("&#39;"); break;
            default: escaped += c;
        }
    }
    return escaped;
}
