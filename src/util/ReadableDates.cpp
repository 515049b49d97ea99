/*
 * Derives display formats from a locale: numeric short dates, short times without seconds or zone,
 * and long times with seconds. When the locale is the C locale it uses fixed ISO 8601 patterns
 * instead. ReadableDateTime joins the date and time formats and leaves the time out at exactly
 * midnight.
 */
#include "util/ReadableDates.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// A time format without its time-zone name, which times of day never carry.
QString WithoutZone(QString Format) {
    Format.remove(QLatin1Char('t'));
    return Format.trimmed();
}

QString WithoutSeconds(QString Format) {
    // Removes each run of 's' together with the one separator before it: "HH:mm:ss" becomes
    // "HH:mm", and "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z']?s+"));
    return Format.remove(seconds).trimmed();
}

}  // namespace

bool HasOwnDateFormats(const QLocale& Locale) { return Locale.language() != QLocale::C; }

QString NumericDateFormat(QString Format) {
    // MMMM is tried first, because replacing MMM inside "MMMM" would leave "MMM". Only the first
    // occurrence of each is replaced.
    for (const QLatin1String monthName : {QLatin1String("MMMM"), QLatin1String("MMM")}) {
        const qsizetype at = Format.indexOf(monthName);
        if (at >= 0) Format.replace(at, monthName.size(), QStringLiteral("MM"));
    }
    return Format;
}

QString ReadableDateFormat(const QLocale& Locale) {
    if (!HasOwnDateFormats(Locale)) return QStringLiteral("yyyy-MM-dd");
    return NumericDateFormat(Locale.dateFormat(QLocale::ShortFormat));
}

QString ReadableTimeFormat(const QLocale& Locale) {
    if (!HasOwnDateFormats(Locale)) return QStringLiteral("HH:mm");
    return WithoutSeconds(WithoutZone(Locale.timeFormat(QLocale::ShortFormat)));
}

QString ReadableTimeWithSecondsFormat(const QLocale& Locale) {
    if (!HasOwnDateFormats(Locale)) return QStringLiteral("HH:mm:ss");
    return WithoutZone(Locale.timeFormat(QLocale::LongFormat));
}

QString ReadableDateTime(const QDateTime& DateTime, const QLocale& Locale) {
    const QString date = Locale.toString(DateTime.date(), ReadableDateFormat(Locale));
    if (DateTime.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + Locale.toString(DateTime.time(), ReadableTimeFormat(Locale));
}
