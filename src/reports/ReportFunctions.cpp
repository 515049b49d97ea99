/*
 * Supplies the user functions report templates call: their declarations for the designer and one
 * dispatcher that picks a function by name, ignoring letter case. Date, time and number arguments
 * are checked or read back first; the text is then taken from a per-thread WrittenTexts cache
 * keyed by the value, so a template that prints the same day or amount on many rows writes it once
 * per locale and format. FirstWord and HLTrim work on the argument's text directly.
 */
#include "reports/ReportFunctions.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>

#include "reportengine/ReportError.h"
#include "reportengine/Values.h"
#include "settings/Config.h"
#include "util/Conversions.h"

namespace values = reportengine::values;

namespace {

const QString kCategory = QStringLiteral("Userfunctions");

QDateTime DateTimeArgument(const QVariantList& Params, const QString& Function) {
    const QVariant value = Params.value(0);
    // A null value becomes an invalid QDateTime, so it fails the same check as text that does not
    // convert.
    const QDateTime dt = values::isNull(value) ? QDateTime() : values::toDateTime(value);
    if (!dt.isValid())
        throw reportengine::ReportError(
            QStringLiteral("%1: '%2' is not a valid date and time").arg(Function, values::toText(value)));
    return dt;
}

// The first argument as the user's regional settings write it, read back as a number; 0 when it is
// none (a null field included).
double NumberArgument(const QVariantList& Params) {
    const QVariant value = Params.value(0);
    // A number's text has 15 significant digits: reading it back is rounding to them.
    if (value.typeId() == QMetaType::Double && std::isfinite(value.toDouble()))
        return QByteArray::number(value.toDouble(), 'g', 15).toDouble();
    // Other kinds, such as text or integers, go through their text in the user's locale; text that
    // does not read as a number gives 0.
    return TextToFloatOrZero(values::toText(value, QLocale()));
}

// Blank text counts as empty, so "  " gives no day name instead of an error.
bool IsEmptyDate(const QVariant& Value) { return values::isNull(Value) || values::toText(Value).trimmed().isEmpty(); }

// Space and every code below it, tabs and line breaks included, count as blanks.
bool IsBlankOrControl(QChar c) { return c.unicode() < 33; }

// Texts a function already wrote, for the locale and format they were written in: a report writes
// the same days, times and figures on many rows, and writing one costs more than finding it.
class WrittenTexts {
public:
    template <typename Write>
    QString Get(const QLocale& Locale, const QString& Format, qint64 Key, Write WriteText) {
        // A change of locale or format makes every stored text stale, so the store starts over
        // instead of mixing formats.
        if (Locale != m_locale || Format != m_format) {
            m_texts.clear();
            m_locale = Locale;
            m_format = Format;
        }
        if (const auto it = m_texts.constFind(Key); it != m_texts.cend()) return *it;
        // At 4096 texts everything is dropped and refilled, which bounds memory on long reports at
        // the cost of writing texts again.
        if (m_texts.size() >= kRemembered) m_texts.clear();
        return *m_texts.insert(Key, WriteText());
    }

private:
    static constexpr qsizetype kRemembered = 4096;
    QLocale m_locale;
    QString m_format;
    QHash<qint64, QString> m_texts;
};

// The bit pattern is the key, so equal doubles share an entry; 0.0 and -0.0 have different
// patterns and get separate entries.
qint64 KeyOf(double Value) { return std::bit_cast<qint64>(Value); }

}  // namespace

QList<reportengine::FunctionInfo> UserFunctionDeclarations() {
    return {
        {"WeekDayName", "function WeekDayName(adate: TDateTime): string", kCategory, "returns name of passed day"},
        {"FormatTime", "function FormatTime(atime: TDateTime): string", kCategory,
         "returns string version of passed time"},
        {"FormatDate", "function FormatDate(adate: TDateTime): string", kCategory,
         "returns string version of passed date"},
        {"FormatCurr", "function FormatCurr(dbl: double): string", kCategory,
         "returns string version of passed currency amount"},
        {"FormatDec", "function FormatDec(dbl: double): string", kCategory,
         "returns string version of passed decimal number"},
        {"FirstWord", "function FirstWord(s: string): string", kCategory, "returns first word of passed text"},
        {"HLTrim", "function HLTrim(s: string; b: boolean): string", kCategory,
         "returns string plus carriage return if the passed value is not empty"},
        {"SetParam", "function SetParam(Param:String)", QString(), QString()},
    };
}

QString FirstWord(const QString& Text) {
    qsizetype start = 0;
    while (start < Text.size() && IsBlankOrControl(Text[start])) ++start;
    qsizetype end = start;
    while (end < Text.size() && !IsBlankOrControl(Text[end])) ++end;
    return Text.mid(start, end - start);
}

QString HLTrim(const QString& Text, bool AddReturn) {
    // An empty text also counts as blank, so it gives the empty text without a carriage return.
    const bool blank = std::all_of(Text.begin(), Text.end(), IsBlankOrControl);
    if (blank) return {};
    return AddReturn ? Text + QLatin1Char('\r') : Text;
}

QString FormatCurrency(double Amount) {
    const QLocale locale;
    // Rounding to four decimals first: 1.23456 becomes 1.2346 before the two-decimal pattern is
    // applied.
    const double rounded = std::round(Amount * 10000.0) / 10000.0;
    // The locale's currency symbol is put in front of the pattern, so it is written before the
    // amount.
    return values::formatFloat(locale.currencySymbol() + QStringLiteral("#,##0.00"), rounded, locale);
}

QString FormatDecimal(double Amount) { return values::formatFloat(QStringLiteral("#,##0.00"), Amount, QLocale()); }

QVariant frxReport1UserFunction(const QString& MethodName, const QVariantList& Params) {
    const auto is = [&](const char* name) { return MethodName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const QLocale locale;
    if (is("FORMATTIME")) {
        // Each function has its own store, per thread, so threads never share one.
        static thread_local WrittenTexts times;
        const QTime time = DateTimeArgument(Params, MethodName).time();
        // Milliseconds since midnight identify the time; the argument's date part is dropped
        // before the key is taken.
        return times.Get(locale, QString(), time.msecsSinceStartOfDay(),
                         [&] { return locale.toString(time, locale.timeFormat(QLocale::ShortFormat)); });
    }
    if (is("FORMATDATE")) {
        static thread_local WrittenTexts dates;
        const QDate date = DateTimeArgument(Params, MethodName).date();
        // The configured short date format is read on every call; a changed setting empties the
        // store through the format check.
        const QString format = TConfig::ShortDateFormat();
        return dates.Get(locale, format, date.toJulianDay(), [&] { return locale.toString(date, format); });
    }
    if (is("FORMATCURR")) {
        static thread_local WrittenTexts amounts;
        const double amount = NumberArgument(Params);
        return amounts.Get(locale, QString(), KeyOf(amount), [&] { return FormatCurrency(amount); });
    }
    if (is("FORMATDEC")) {
        static thread_local WrittenTexts numbers;
        const double number = NumberArgument(Params);
        return numbers.Get(locale, QString(), KeyOf(number), [&] { return FormatDecimal(number); });
    }
    if (is("FIRSTWORD")) return FirstWord(values::toText(Params.value(0), locale));
    // The second argument, read as a boolean, decides whether a carriage return is appended.
    if (is("HLTRIM")) return HLTrim(values::toText(Params.value(0), locale), values::toBool(Params.value(1)));
    if (is("WEEKDAYNAME")) {
        // Templates call it on optional dates: an empty one has no day.
        if (IsEmptyDate(Params.value(0))) return QString();
        static thread_local WrittenTexts days;
        const int day = DateTimeArgument(Params, MethodName).date().dayOfWeek();
        // The key is the weekday number, 1 for Monday to 7 for Sunday, so at most seven texts are
        // kept per locale.
        return days.Get(locale, QString(), day, [&] { return locale.dayName(day, QLocale::LongFormat); });
    }
    // Unknown names, SetParam among them, end here and give the empty text.
    return QString();
}
