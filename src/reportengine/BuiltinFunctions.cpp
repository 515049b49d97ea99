/*
 * Holds the table of functions that expressions can call, and finds them by name. Each entry gives
 * a name, the least and most number of arguments, and a lambda that receives the evaluated
 * arguments, the evaluation context and the calling node. textArg turns arguments into text in the
 * context's locale, and dateArg turns them into dates. wholePart rounds numbers to integers.
 * findBuiltin looks names up case-insensitively in a hash built on its first call.
 * builtinFunctionNames adds six names that are not in the table.
 */
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "reportengine/ExpressionTree.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

namespace reportengine {

namespace expr {

namespace {

// Rounding and cutting of a number to a 64-bit integer; integers stay as they are.
qlonglong wholePart(const QVariant& v, double (*cut)(double), const ExprNode& node) {
    // Integers skip cutting. Other values are cut first, so 2.7 with std::round becomes 3.0 and
    // then goes to checkedInteger with the node.
    if (isInteger(v)) return checkedInteger(v, node);
    return checkedInteger(QVariant(cut(values::toNumber(v))), node);
}

// a.value(i) gives an empty QVariant for a missing argument instead of reading past the list.
QString textArg(const QVariantList& a, int i, EvalContext& ctx) { return values::toText(a.value(i), ctx.locale()); }

// An empty value (a date column nobody filled) is day 0 of the database's count, 30 December 1899,
// which templates already treat as "no date".
QDateTime dateArg(const QVariantList& a, int i) {
    // Both a null value and an empty string count as empty.
    const QVariant value = a.value(i);
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime dt = values::toDateTime(value);
    // The error quotes the original argument as text, not the failed conversion.
    if (!dt.isValid()) throw ReportError(QStringLiteral("'%1' is not a valid date").arg(values::toText(a.value(i))));
    return dt;
}

const Builtin kBuiltins[] = {
    {"IntToStr", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode& n) -> QVariant {
         // std::round sends halfway values away from zero, so IntToStr(2.5) gives "3" while
         // Round(2.5) gives 2.
         return QString::number(wholePart(
             a[0], [](double x) { return std::round(x); }, n));
     }},
    {"FloatToStr", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         // Any argument is first made a number, so an integer comes back in the locale's
         // floating-point text form.
         return values::toText(QVariant(values::toNumber(a[0])), c.locale());
     }},
    {"StrToInt", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         bool ok = false;
         // Surrounding spaces are allowed (" 42 " gives 42), but the error message shows the
         // untrimmed text.
         const qlonglong v = textArg(a, 0, c).trimmed().toLongLong(&ok);
         if (!ok) throw ReportError(QStringLiteral("'%1' is not a valid integer value").arg(textArg(a, 0, c)));
         return v;
     }},
    {"StrToFloat", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         bool ok = false;
         const QString s = textArg(a, 0, c).trimmed();
         // The locale's number format is tried first, and the C form only if that fails.
         double v = c.locale().toDouble(s, &ok);
         if (!ok) v = s.toDouble(&ok);
         if (!ok) throw ReportError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
         return v;
     }},
    {"FormatFloat", 2, 2,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         return values::formatFloat(textArg(a, 0, c), values::toNumber(a[1]), c.locale());
     }},
    {"FormatDateTime", 2, 2,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         return values::formatDateTime(textArg(a, 0, c), dateArg(a, 1), c.locale());
     }},
    {"DateToStr", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         return c.locale().toString(dateArg(a, 0).date(), QLocale::ShortFormat);
     }},
    {"TimeToStr", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         // The long time format, seconds included, as templates written for it expect.
         return values::formatDateTime(QStringLiteral("tt"), dateArg(a, 0), c.locale());
     }},
    {"DateTimeToStr", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         return values::toText(dateArg(a, 0), c.locale());
     }},
    {"StrToDate", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant { return dateArg(a, 0).date(); }},
    {"Copy", 3, 3,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         const QString s = textArg(a, 0, c);
         // Positions start at 1. A start below 1 counts as 1, so Copy("abc", 0, 2) gives "ab". mid
         // stops at the end, so a count past the end is harmless.
         const qlonglong start = std::max<qlonglong>(1, values::toInteger(a[1]));
         const qlonglong count = values::toInteger(a[2]);
         if (count <= 0 || start > s.size()) return QString();
         return s.mid(start - 1, count);
     }},
    {"Length", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         // Counts UTF-16 code units.
         return qlonglong(textArg(a, 0, c).size());
     }},
    {"Pos", 2, 2,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         // The substring comes first and the text second. indexOf gives -1 when the substring is
         // absent, so the result is 0 then, and 1-based otherwise: Pos("b", "abc") gives 2.
         return qlonglong(textArg(a, 1, c).indexOf(textArg(a, 0, c)) + 1);
     }},
    {"UpperCase", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant { return textArg(a, 0, c).toUpper(); }},
    {"LowerCase", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant { return textArg(a, 0, c).toLower(); }},
    {"Trim", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant { return textArg(a, 0, c).trimmed(); }},
    {"Round", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode& n) -> QVariant {
         // Halfway values go to the even neighbour, as the classic Round does.
         return wholePart(
             a[0], [](double x) { return std::nearbyint(x); }, n);
     }},
    {"Trunc", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode& n) -> QVariant {
         // Cuts toward zero, so -2.7 gives -2.
         return wholePart(
             a[0], [](double x) { return std::trunc(x); }, n);
     }},
    {"Int", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         // Integers come back unchanged. Other values are truncated and go through numberResult,
         // not through checkedInteger as Trunc does.
         if (isInteger(a[0])) return a[0];
         return numberResult(std::trunc(values::toNumber(a[0])));
     }},
    {"Frac", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         const double x = values::toNumber(a[0]);
         // The sign is kept: -2.75 gives -0.75.
         return x - std::trunc(x);
     }},
    {"Abs", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode& n) -> QVariant {
         if (isInteger(a[0])) {
             const qlonglong x = checkedInteger(a[0], n);
             // The smallest 64-bit value has no positive counterpart, so negating it would
             // overflow.
             if (x == std::numeric_limits<qlonglong>::min()) throw IntegerOverflow{&n};
             return x < 0 ? -x : x;
         }
         return numberResult(std::fabs(values::toNumber(a[0])));
     }},
    {"YearOf", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         return qlonglong(dateArg(a, 0).date().year());
     }},
    {"MonthOf", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         return qlonglong(dateArg(a, 0).date().month());
     }},
    {"DayOf", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         return qlonglong(dateArg(a, 0).date().day());
     }},
    {"EncodeDate", 3, 3,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         // Clamping to one step beyond each valid range keeps the cast to int from wrapping huge
         // inputs, while an out-of-range month or day still fails: month 99 becomes 13, which is
         // invalid.
         const QDate d(int(std::clamp<qlonglong>(values::toInteger(a[0]), -1, 10000)),
                       int(std::clamp<qlonglong>(values::toInteger(a[1]), 0, 13)),
                       int(std::clamp<qlonglong>(values::toInteger(a[2]), 0, 32)));
         // QDate accepts negative years and rejects year 0, so this check also refuses years below
         // 1.
         if (!d.isValid() || d.year() < 1) throw ReportError(QStringLiteral("Invalid argument to date encode"));
         return d;
     }},
    {"EncodeTime", 3, 4,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         // A missing fourth argument is read through a.value, so the call needs no size check. An
         // hour clamped to 24 or a minute clamped to 60 makes the QTime invalid.
         auto part = [&](int i, qlonglong limit) {
             return int(std::clamp<qlonglong>(values::toInteger(a.value(i)), -1, limit));
         };
         const QTime t(part(0, 24), part(1, 60), part(2, 60), part(3, 1000));
         if (!t.isValid()) throw ReportError(QStringLiteral("Invalid argument to time encode"));
         return t;
     }},
    {"IncMonth", 1, 2,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         const QDateTime dt = dateArg(a, 0);
         // The month count defaults to 1.
         const qlonglong months = a.size() > 1 ? values::toInteger(a[1]) : 1;
         // Months beyond any calendar date are refused rather than wrapped.
         if (std::llabs(months) > 12LL * 100000) throw ReportError(QStringLiteral("Invalid argument to date encode"));
         // addMonths clamps the day to the target month's length, so 31 January plus one month is
         // the last day of February. The time of day is carried over.
         const QDateTime moved(dt.date().addMonths(int(months)), dt.time());
         // A QDate argument gives a QDate back. Text and date-time arguments give a QDateTime.
         if (values::isDateLike(a[0]) && a[0].typeId() == QMetaType::QDate) return moved.date();
         return moved;
     }},
    {"ValidDate", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         // Date-like values only need to convert to a valid date-time.
         if (values::isDateLike(a[0])) return values::toDateTime(a[0]).isValid();
         const QString s = values::toText(a[0]).trimmed();
         if (s.isEmpty()) return false;
         bool number = false;
         s.toDouble(&number);
         // Text that reads as a number is refused, so "45000" does not pass as a date.
         return !number && values::toDateTime(s).isValid();
     }},
    {"Max", 2, 2,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         // On a tie, Max returns its first argument. Min below does the same.
         return compareValues(a[0], a[1]) >= 0 ? a[0] : a[1];
     }},
    {"Min", 2, 2,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         return compareValues(a[0], a[1]) <= 0 ? a[0] : a[1];
     }},
    {"StringReplace", 3, 4,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         QString s = textArg(a, 0, c);
         const QString from = textArg(a, 1, c);
         const QString to = textArg(a, 2, c);
         bool all = false, ignoreCase = false;
         // Flags come as a list, each compared case-insensitively with the two known names. Other
         // flags are ignored.
         const QVariantList flags = a.size() > 3 ? a[3].toList() : QVariantList();
         for (const QVariant& f : flags) {
             const QString flag = values::toText(f);
             all = all || flag.compare(QLatin1String("rfReplaceAll"), Qt::CaseInsensitive) == 0;
             ignoreCase = ignoreCase || flag.compare(QLatin1String("rfIgnoreCase"), Qt::CaseInsensitive) == 0;
         }
         // An empty search text leaves the text unchanged.
         if (from.isEmpty()) return s;
         const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
         if (all) return s.replace(from, to, cs);
         // Without rfReplaceAll, only the first match is replaced.
         const qsizetype at = s.indexOf(from, 0, cs);
         return at < 0 ? s : s.replace(at, from.size(), to);
     }},
    {"Format", 1, 2,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         // The second argument may be a list of values or a single value, which is wrapped in a
         // one-item list.
         const QVariantList args = a.size() > 1
                                       ? (a[1].typeId() == QMetaType::QVariantList ? a[1].toList() : QVariantList{a[1]})
                                       : QVariantList();
         return values::formatText(textArg(a, 0, c), args, c.locale());
     }},
    {"Now", 0, 0,
     [](const QVariantList&, EvalContext& c, const ExprNode&) -> QVariant {
         // Now, Date and Time take their values from the context's identifiers of the same name,
         // not from the clock.
         return c.identifier(QStringLiteral("Now"));
     }},
    {"Date", 0, 0,
     [](const QVariantList&, EvalContext& c, const ExprNode&) -> QVariant {
         return c.identifier(QStringLiteral("Date"));
     }},
    {"Time", 0, 0,
     [](const QVariantList&, EvalContext& c, const ExprNode&) -> QVariant {
         return c.identifier(QStringLiteral("Time"));
     }},
};

}  // namespace

const Builtin* findBuiltin(const QString& name) {
    // The hash is filled once, on the first lookup. Keys are lower-cased, so "inttostr" and
    // "IntToStr" find the same entry.
    static const QHash<QString, const Builtin*> byName = [] {
        QHash<QString, const Builtin*> h;
        for (const auto& b : kBuiltins) h.insert(QString::fromLatin1(b.name).toLower(), &b);
        return h;
    }();
    // An unknown name gives nullptr.
    return byName.value(name.toLower(), nullptr);
}

}  // namespace expr

QStringList builtinFunctionNames() {
    QStringList names;
    for (const auto& b : expr::kBuiltins) names << QString::fromLatin1(b.name);
    // These six names are not in kBuiltins. They are appended so the list also carries them.
    names << QStringLiteral("IIF") << QStringLiteral("SUM") << QStringLiteral("COUNT") << QStringLiteral("AVG")
          << QStringLiteral("MIN") << QStringLiteral("MAX");
    return names;
}

}  // namespace reportengine
