/*
 * Converts expression values held in QVariants between numbers, integers, booleans, texts and
 * date-times, and formats them with Delphi-style picture and printf-like patterns. Date-times map
 * to day counts from kDayZero through daysFromDateTime and dateTimeFromDays, which toNumber and
 * toDateTime use so that dates and numbers can stand in for each other. formatFloat splits a
 * pattern into sections and hands one of them to applyNumberSection. formatPrintf reads one
 * specifier and builds its text mostly through formatFloat and generalNumber, and formatText walks
 * a format of many specifiers, handing each to formatPrintf. Too large widths or precisions,
 * missing arguments and integer overflow in a format raise ReportError.
 */
#include "reportengine/Values.h"

#include <cmath>
#include <limits>

#include "reportengine/ReportError.h"

namespace reportengine::values {

namespace {

// Day zero of the day count, so 1.5 stands for 1899-12-31 at noon.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
// About a million years either side of 1900: far beyond any date a report shows, well inside
// what the calendar arithmetic can hold.
constexpr double kMaxDays = 4e8;
// Digits after the decimal point that a picture format may ask for; a double holds no more.
constexpr int kMaxDecimals = 30;
// 2^63, the first value outside the 64-bit integer range.
constexpr double kTwoTo63 = 9223372036854775808.0;

QString generalNumber(double v, const QLocale& locale) {
    // Whole doubles below 1e15 print without a decimal part, so 3.0 gives "3". Others use 15
    // significant digits, with the locale's decimal point put in place of '.'.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qlonglong(v));
    QString s = QString::number(v, 'g', 15);
    return s.replace(QLatin1Char('.'), locale.decimalPoint());
}

QString groupDigits(const QString& digits, const QLocale& locale) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits from itself to
        // the end, so "1234567" gives 1,234,567. The input holds only digits, because callers pass
        // the unsigned integer part.
        if (i > 0 && (n - i) % 3 == 0) out += locale.groupSeparator();
        out += digits[i];
    }
    return out;
}

// Splits a FormatFloat pattern into sections at ';' outside quotes.
QStringList patternSections(const QString& pattern) {
    // The list starts with one empty section, so an empty pattern still yields one section. Quote
    // characters stay in the sections, where applyNumberSection reads them again.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

QString applyNumberSection(const QString& section, double x, const QLocale& locale) {
    QString prefix, suffix;
    int minInt = 0, minDec = 0, maxDec = 0;
    bool grouping = false, seenDot = false, seenDigit = false;
    QChar quote;
    QString* literal = &prefix;
    // One pass over the section: literals before the first placeholder or dot go to the prefix and
    // later ones to the suffix. A '0' before the dot raises the minimum integer digits, each
    // placeholder after it raises the maximum decimals and a '0' there sets the minimum to it, and
    // a comma anywhere turns on grouping. "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and
    // grouping.
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            literal = &suffix;
            if (seenDot) {
                ++maxDec;
                if (c == QLatin1Char('0')) minDec = maxDec;
            } else if (c == QLatin1Char('0')) {
                ++minInt;
            }
        } else if (c == QLatin1Char('.') && !seenDot && (seenDigit || true)) {
            seenDot = true;
            literal = &suffix;
        } else if (c == QLatin1Char(',')) {
            grouping = true;
        } else {
            *literal += c;
        }
    }
    // A section without any placeholder or dot prints only its literal text, leaving the value
    // out.
    if (!seenDigit && !seenDot) return prefix;
    maxDec = std::min(maxDec, kMaxDecimals);
    minDec = std::min(minDec, maxDec);
    const double scale = std::pow(10.0, maxDec);
    // The absolute value is rounded half away from zero, and formatFloat adds the sign. For
    // example, 1.125 with two decimals scales to 112.5 and becomes 1.13.
    const double scaled = std::round(std::fabs(x) * scale);
    // Beyond the range where scaling is exact the plain decimal form rounds well enough.
    const double rounded = std::isfinite(scaled) && scaled < 1e300 ? scaled / scale : std::fabs(x);
    QString fixed = QString::number(rounded, 'f', maxDec);
    QString intPart = fixed.section(QLatin1Char('.'), 0, 0);
    QString decPart = maxDec > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
    while (decPart.size() > minDec && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
    // With no '0' before the dot a zero integer part disappears, so 0.5 with "#.##" gives ".5"
    // (with the locale's decimal point).
    if (intPart == QLatin1String("0") && minInt == 0) intPart.clear();
    while (intPart.size() < minInt) intPart.prepend(QLatin1Char('0'));
    if (grouping) intPart = groupDigits(intPart, locale);
    QString number = intPart;
    if (!decPart.isEmpty()) number += locale.decimalPoint() + decPart;
    // A lone "0" is printed only when both parts end up empty, as for 0 with "#.##".
    if (number.isEmpty()) number = QStringLiteral("0");
    return prefix + number + suffix;
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// The locale's long time format without the time zone, which times of day never carry.
QString longTime(const QTime& t, const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Every 't' is removed from the format, then the blanks left at its ends.
    format.remove(QLatin1Char('t'));
    return locale.toString(t, format.trimmed());
}

// A date or time of day as a person reads it: the locale's short formats, ISO 8601 where the
// locale has none of its own (C), never seconds.
QString readableDate(const QDate& d, const QLocale& locale) {
    if (locale.language() == QLocale::C) return d.toString(Qt::ISODate);
    return locale.toString(d, QLocale::ShortFormat);
}

QString readableTime(const QTime& t, const QLocale& locale) {
    if (locale.language() == QLocale::C) return t.toString(QStringLiteral("HH:mm"));
    return locale.toString(t, QLocale::ShortFormat);
}

}  // namespace

// An invalid QVariant and a null one of any type both count as null.
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        // Booleans count as numbers here, so true takes part in arithmetic as 1; isWholeNumber
        // leaves them out.
        case QMetaType::Bool: return true;
        default: return false;
    }
}

bool isDateLike(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

double toNumber(const QVariant& v) {
    // Null gives 0 and dates give their day count. A text is read first as a C-locale number, then
    // in the default locale, and gives 0 when neither reads.
    if (isNull(v)) return 0.0;
    if (isDateLike(v)) return daysFromDateTime(toDateTime(v));
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        double d = s.toDouble(&ok);
        if (!ok) d = QLocale().toDouble(s, &ok);
        return ok ? d : 0.0;
    }
    return v.toDouble();
}

bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: return true;
        default: return false;
    }
}

qlonglong toInt64(const QVariant& v, bool* ok) {
    *ok = true;
    if (isNull(v)) return 0;
    // Unsigned values above the signed maximum cannot be held, so they fail rather than wrap.
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
        const qulonglong u = v.toULongLong();
        *ok = u <= qulonglong(std::numeric_limits<qlonglong>::max());
        return *ok ? qlonglong(u) : 0;
    }
    if (isWholeNumber(v) || v.typeId() == QMetaType::Bool) return v.toLongLong();
    if (v.typeId() == QMetaType::QString) {
        // Integer texts are read exactly, which keeps precision a double loses above 2^53. Other
        // texts fall through to toNumber and are cut towards zero, so " 3.9 " gives 3.
        bool whole = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&whole);
        if (whole) return n;
    }
    const double d = std::trunc(toNumber(v));
    // The negated test also catches NaN, which fails every comparison. -2^63 itself lies in range;
    // 2^63 does not.
    if (!(d >= -kTwoTo63 && d < kTwoTo63)) {
        *ok = false;
        return 0;
    }
    return qlonglong(d);
}

qlonglong toInteger(const QVariant& v) {
    bool ok = false;
    const qlonglong n = toInt64(v, &ok);
    if (ok) return n;
    const double d = toNumber(v);
    if (std::isnan(d)) return 0;
    // Out-of-range values are held at the ends: 1e30 gives the largest qlonglong, -1e30 the
    // smallest, and NaN gives 0.
    return d < 0 ? std::numeric_limits<qlonglong>::min() : std::numeric_limits<qlonglong>::max();
}

bool toBool(const QVariant& v) {
    if (isNull(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Only "true" in any case, or a text that reads as a nonzero C-locale number, is true;
        // "yes" is false.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    return toNumber(v) != 0.0;
}

QString toText(const QVariant& v, const QLocale& locale) {
    if (isNull(v)) return {};
    switch (v.typeId()) {
        // Booleans print as True or False whatever the locale.
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float: return generalNumber(v.toDouble(), locale);
        case QMetaType::QDate: return readableDate(v.toDate(), locale);
        case QMetaType::QTime: return readableTime(v.toTime(), locale);
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            QString s = readableDate(dt.date(), locale);
            // Midnight is taken as a date alone, so the time is left out.
            if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + readableTime(dt.time(), locale);
            return s;
        }
        default: return v.toString();
    }
}

double daysFromDateTime(const QDateTime& dt) {
    // For example, 1900-01-01 12:00 gives 2 + 0.5 = 2.5.
    const double days = double(kDayZero.daysTo(dt.date()));
    return days + double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime dateTimeFromDays(double days) {
    // The negated test also rejects NaN.
    if (!(std::fabs(days) <= kMaxDays)) return {};
    // Taking the floor keeps the fraction positive for negative counts: -0.25 is day -1 plus 0.75,
    // which is 1899-12-29 18:00.
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * double(kMsPerDay)));
    QDate date = kDayZero.addDays(qint64(whole));
    // Rounding to whole milliseconds can reach a full day; that day then rolls into the next date,
    // so 0.9999999999 becomes 1899-12-31 00:00.
    if (ms >= kMsPerDay) {
        date = date.addDays(1);
        ms -= kMsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QDateTime: return v.toDateTime();
        case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
        // A time alone sits on day zero, so its day count is just the fraction.
        case QMetaType::QTime: return QDateTime(kDayZero, v.toTime());
        case QMetaType::QString: {
            const QString s = v.toString().trimmed();
            // A text is tried as an ISO date-time, then as a short date and a short date-time in
            // the default locale, then as an ISO time, and last as a day count. The first form
            // that reads wins.
            QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            if (dt.isValid()) return dt;
            const QLocale locale;
            const QDate d = locale.toDate(s, QLocale::ShortFormat);
            if (d.isValid()) return QDateTime(d, QTime(0, 0));
            dt = locale.toDateTime(s, QLocale::ShortFormat);
            if (dt.isValid()) return dt;
            const QTime t = QTime::fromString(s, Qt::ISODate);
            if (t.isValid()) return QDateTime(kDayZero, t);
            bool ok = false;
            const double days = s.toDouble(&ok);
            return ok ? dateTimeFromDays(days) : QDateTime();
        }
        default:
            // Numbers, booleans included, are taken as day counts.
            if (isNumeric(v)) return dateTimeFromDays(v.toDouble());
            return {};
    }
}

QString formatFloat(const QString& pattern, double x, const QLocale& locale) {
    // NaN and the infinities print fixed words whatever the pattern.
    if (std::isnan(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (pattern.isEmpty()) return generalNumber(x, locale);
    const QStringList sections = patternSections(pattern);
    // Zero uses a non-empty third section and a negative value a non-empty second one. Both print
    // without a sign, because applyNumberSection works on the magnitude.
    if (x == 0.0 && sections.size() >= 3 && !sections[2].isEmpty()) return applyNumberSection(sections[2], x, locale);
    if (x < 0.0 && sections.size() >= 2 && !sections[1].isEmpty()) return applyNumberSection(sections[1], x, locale);
    // The first section serves every other value. For example, -0.001 with "0.00" prints "0.00",
    // the same as zero, so it stays unsigned, while -1.5 gets "-1.50".
    QString s = applyNumberSection(sections[0], x, locale);
    // A value that rounds to zero loses its sign, as "-0.00" would read as a mistake.
    if (x < 0.0 && s != applyNumberSection(sections[0], 0.0, locale)) s.prepend(QLatin1Char('-'));
    return s;
}

// The pattern is read left to right, with the am/pm markers matched before single letters. Each
// run of a letter becomes a field whose form depends on the run's length, quoted text is copied,
// and any other character is kept as it is.
QString formatDateTime(const QString& pattern, const QDateTime& dt, const QLocale& locale) {
    if (pattern.isEmpty()) return toText(dt, locale);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool lastWasHour = false;
    // An am/pm, a/p or ampm marker anywhere switches every hour field to the 12-hour clock, so
    // 13:00 prints hour 1 and 0:00 prints 12.
    bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                      pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                      pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    int i = 0;
    const int n = int(pattern.size());
    auto runOf = [&](QChar c) {
        int k = i;
        while (k < n && pattern[k].toLower() == c) ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = int(pattern.indexOf(c, i + 1));
            // An unclosed quote copies the rest of the pattern.
            out += pattern.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (pattern.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? locale.amText() : locale.pmText();
            i += 4;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const int k = runOf(lc);
            // One or two y give the last two digits; more give the full year.
            out += k <= 2 ? twoDigits(d.year() % 100) : QString::number(d.year());
            i += k;
        } else if (lc == QLatin1Char('m')) {
            const int k = runOf(lc);
            // A run of one or two m right after an hour run, with only blanks between, means
            // minutes. Otherwise it is the month as a number, padded number, short name (mmm) or
            // long name (four or more).
            if (lastWasHour && k <= 2) {
                out += k == 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            } else if (k == 1) {
                out += QString::number(d.month());
            } else if (k == 2) {
                out += twoDigits(d.month());
            } else if (k == 3) {
                out += locale.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(d.month(), QLocale::LongFormat);
            }
            i += k;
            lastWasHour = false;
            continue;
        } else if (lc == QLatin1Char('d')) {
            const int k = runOf(lc);
            if (k == 1) out += QString::number(d.day());
            if (k == 2) out += twoDigits(d.day());
            if (k == 3) out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            if (k == 4) out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            // A run of five d gives the locale's whole short date, and six or more give its long
            // date.
            if (k == 5) out += locale.toString(d, QLocale::ShortFormat);
            if (k >= 6) out += locale.toString(d, QLocale::LongFormat);
            i += k;
        } else if (lc == QLatin1Char('h')) {
            const int k = runOf(lc);
            int h = t.hour();
            if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
            out += k >= 2 ? twoDigits(h) : QString::number(h);
            i += k;
            lastWasHour = true;
            continue;
        } else if (lc == QLatin1Char('n')) {
            const int k = runOf(lc);
            out += k >= 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            i += k;
        } else if (lc == QLatin1Char('s')) {
            const int k = runOf(lc);
            out += k >= 2 ? twoDigits(t.second()) : QString::number(t.second());
            i += k;
        } else if (lc == QLatin1Char('z')) {
            const int k = runOf(lc);
            out += k >= 3 ? QString::number(t.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(t.msec());
            i += k;
        } else if (lc == QLatin1Char('t')) {
            const int k = runOf(lc);
            out += k >= 2 ? longTime(t, locale) : locale.toString(t, QLocale::ShortFormat);
            i += k;
        } else if (lc == QLatin1Char('c')) {
            out += toText(dt, locale);
            ++i;
        } else if (c == QLatin1Char('/')) {
            // '/' becomes '.' when the locale's short date format uses dots, and stays '/'
            // otherwise.
            out += locale.dateFormat(QLocale::ShortFormat).contains(QLatin1Char('.')) ? QStringLiteral(".")
                                                                                      : QStringLiteral("/");
            ++i;
        } else {
            out += c;
            ++i;
        }
        if (!c.isSpace()) lastWasHour = false;
    }
    return out;
}

namespace {

// Reads the digits of a width or precision, refusing any beyond kMaxFormatWidth before they can
// overflow.
int formatNumber(const QString& format, int& i) {
    int n = 0;
    while (i < format.size() && format[i].isDigit()) {
        n = n * 10 + format[i++].digitValue();
        if (n > kMaxFormatWidth)
            throw ReportError(QStringLiteral("the display format \"%1\" asks for a width or precision above %2")
                                  .arg(format, QString::number(kMaxFormatWidth)));
    }
    return n;
}

qlonglong wholeForFormat(const QString& format, double x) {
    // The value is rounded before the range check, so 2.5 gives 3 in %d and %x. NaN fails the
    // negated test too.
    const double r = std::round(x);
    if (!(r >= -kTwoTo63 && r < kTwoTo63))
        throw ReportError(QStringLiteral("integer overflow in the display format \"%1\"").arg(format));
    return qlonglong(r);
}

}  // namespace

// Only the first '%' is handled: an optional '-', a width, a '.precision' and a type letter in
// either case, with the text around kept. An unfinished specifier or an unknown type returns the
// format unchanged.
QString formatPrintf(const QString& format, const QVariant& value, const QLocale& locale) {
    const int percent = int(format.indexOf(QLatin1Char('%')));
    if (percent < 0) return format;
    int i = percent + 1;
    bool leftAlign = false;
    if (i < format.size() && format[i] == QLatin1Char('-')) {
        leftAlign = true;
        ++i;
    }
    const int width = formatNumber(format, i);
    int precision = -1;
    if (i < format.size() && format[i] == QLatin1Char('.')) {
        ++i;
        precision = formatNumber(format, i);
    }
    if (i >= format.size()) return format;
    const QChar type = format[i].toLower();
    const double x = toNumber(value);
    // Precision defaults to two decimals for f, n and m. For example, "%.3n" of 1234.5 gives
    // "1,234.500" in a locale that groups with commas.
    const QString decimals(precision < 0 ? 2 : precision, QLatin1Char('0'));
    QString body;
    switch (type.toLatin1()) {
        case 'd': {
            bool ok = false;
            // Integer values print exactly; any other value is rounded through its number, so "%d"
            // of 2.6 gives 3.
            const qlonglong n = isWholeNumber(value) ? toInt64(value, &ok) : 0;
            body = QString::number(ok ? n : wholeForFormat(format, x));
            break;
        }
        case 'x': body = QString::number(wholeForFormat(format, x), 16).toUpper(); break;
        case 'f': body = formatFloat(QStringLiteral("0.") + decimals, x, locale); break;
        case 'n': body = formatFloat(QStringLiteral("#,##0.") + decimals, x, locale); break;
        case 'm':
            // The sign goes before the currency symbol, so -5 prints as '-', the symbol, then
            // "5.00".
            body = locale.currencySymbol() + formatFloat(QStringLiteral("#,##0.") + decimals, std::fabs(x), locale);
            if (x < 0) body.prepend(QLatin1Char('-'));
            break;
        case 'e': body = QString::number(x, 'e', precision < 0 ? 15 : precision); break;
        case 'g':
            // A positive precision first rounds to that many significant digits, so "%.3g" of
            // 1234.5 gives 1230.
            body = generalNumber(precision > 0 ? QString::number(x, 'g', precision).toDouble() : x, locale);
            break;
        case 's': body = toText(value, locale); break;
        default: return format;
    }
    // Padding uses blanks and never cuts a body that is longer than the width.
    if (width > body.size()) body = leftAlign ? body.leftJustified(width) : body.rightJustified(width);
    return format.left(percent) + body + format.mid(i + 1);
}

// Each '%' up to the next type letter forms one directive, which formatPrintf fills with the
// current argument; "%%" prints one '%'.
QString formatText(const QString& format, const QVariantList& args, const QLocale& locale) {
    QString out;
    qsizetype i = 0;
    int next = 0;
    const QString types = QStringLiteral("dueEfFgGnNmMpPsSxX");
    while (i < format.size()) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        qsizetype end = i + 1;
        while (end < format.size() && !types.contains(format[end])) ++end;
        if (end >= format.size())
            throw ReportError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        QString directive = format.mid(i, end - i + 1);
        // An argument index ("%1:s") picks the argument; the rest is read as usual.
        const qsizetype colon = directive.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool ok = false;
            const int index = directive.mid(1, colon - 1).toInt(&ok);
            // An index moves the argument counter, so later plain specifiers continue from it:
            // "%1:s %s" takes arguments 1 and 2.
            if (ok) next = index;
            directive = QLatin1Char('%') + directive.mid(colon + 1);
        }
        if (next >= args.size())
            throw ReportError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        // 'u' is printed as 'd' and 'p' as 'x', since formatPrintf knows neither letter.
        if (directive.endsWith(QLatin1Char('u'))) directive.back() = QLatin1Char('d');
        if (directive.endsWith(QLatin1Char('p'))) directive.back() = QLatin1Char('x');
        out += formatPrintf(directive, args[next++], locale);
        i = end + 1;
    }
    return out;
}

}  // namespace reportengine::values
