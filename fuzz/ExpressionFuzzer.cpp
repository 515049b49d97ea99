// The report expression compiler and evaluator, and the display formats. The input is an
// expression, and after a line break the format its value is shown with.
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "reportengine/Expression.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

using namespace reportengine;

namespace {
// Answers every lookup with fixed values, so an expression's result depends only on the input;
// unknown names throw ReportError, which the fuzzer catches.
class Context : public EvalContext {
public:
    QVariant field(const QString&, const QString& name) override {
        // Field names are lowered first, so "N" and "n" both give 7; the dataset argument is
        // ignored.
        const QString f = name.toLower();
        if (f == "n") return 7;
        // big is the largest qint64 and huge a double just above it, so conversions at the integer
        // limit are reached.
        if (f == "big") return QVariant(qlonglong(9223372036854775807LL));
        if (f == "huge") return 9.3e18;
        if (f == "amount") return 1234.5;
        if (f == "when") return QDateTime(QDate(2024, 3, 5), QTime(14, 7));
        if (f == "text") return QStringLiteral("  alpha beta ");
        if (f == "null") return QVariant();
        throw ReportError(QStringLiteral("Unknown field"));
    }
    QVariant identifier(const QString& name) override {
        // Identifiers are compared case-insensitively and return fixed dates, so nothing depends
        // on the clock.
        if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) return 2;
        if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0) return QDate(2025, 1, 31);
        if (name.compare(QLatin1String("Now"), Qt::CaseInsensitive) == 0)
            return QDateTime(QDate(2025, 1, 31), QTime(9, 0));
        throw ReportError(QStringLiteral("Unknown variable"));
    }
    // Returns the first argument, or an invalid QVariant when there is none, as QList::value
    // gives.
    QVariant userFunction(const QString&, const QVariantList& args) override { return args.value(0); }
    QLocale locale() const override { return QLocale::c(); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Everything before the first line break is the expression; without a break the format is
    // empty.
    const qsizetype cut = input.indexOf(QLatin1Char('\n'));
    const QString expression = cut < 0 ? input : input.left(cut);
    const QString format = cut < 0 ? QString() : input.mid(cut + 1);
    Context ctx;
    // The value stays invalid when compiling or evaluating throws, so the formatting below also
    // runs on an empty value.
    QVariant value;
    try {
        value = Expression::compile(expression)->evaluate(ctx);
    } catch (const ReportError&) {
    }
    try {
        // The whole input, line break and format included, is also read as a text template.
        TextTemplate text(input);
        text.evaluate(ctx, [](const QVariant& v) { return values::toText(v, QLocale::c()); });
    } catch (const ReportError&) {
    }
    const QLocale c = QLocale::c();
    try {
        values::formatPrintf(format, value, c);
    } catch (const ReportError&) {
    }
    // These calls have no try around them, so a ReportError from any of them would end the run as
    // a failure.
    values::formatFloat(format, values::toNumber(value), c);
    values::toText(value, c);
    bool ok = false;
    values::toInt64(value, &ok);
    const QDateTime when = values::toDateTime(value);
    // Date formatting runs only for a value that converts to a valid date and time.
    if (when.isValid()) values::formatDateTime(format, when, c);
    return 0;
}
