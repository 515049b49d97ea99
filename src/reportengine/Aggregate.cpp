/*
 * Accumulates one aggregate over report rows. accumulate evaluates the argument in the current
 * context and passes it to add, value reads the result, and reset starts over. A sum stays an
 * exact 64-bit integer while every non-null value is integral. The first non-integral value turns
 * it into a double sum, which m_sum has tracked all along, so nothing needs adding again.
 */
#include "reportengine/Expression.h"
#include "reportengine/ExpressionTree.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

namespace reportengine {

using expr::compareValues;
using expr::evaluateNode;
using expr::IntegerOverflow;
using expr::isIntegral;
using expr::numberResult;
using expr::overflowMessage;

Aggregate::Aggregate(Kind kind, std::unique_ptr<ExprNode> argument, QString bandName, bool running, QString source,
                     QString expressionText)
    : m_kind(kind),
      m_argument(std::move(argument)),
      m_bandName(std::move(bandName)),
      m_running(running),
      m_source(std::move(source)),
      m_expressionText(std::move(expressionText)) {}

Aggregate::~Aggregate() = default;

// Min and max become null again; add treats a null minimum or maximum as unset.
void Aggregate::reset() {
    m_whole = true;
    m_wholeSum = 0;
    m_sum = 0.0;
    m_count = 0;
    m_min = m_max = QVariant();
}

// Count never evaluates its argument and returns true as a non-null placeholder. Integer overflow
// during evaluation becomes a ReportError that quotes the expression text.
QVariant Aggregate::currentValue(EvalContext& ctx) const {
    if (m_kind == Kind::Count) return true;
    try {
        return evaluateNode(*m_argument, ctx);
    } catch (const IntegerOverflow& e) {
        throw ReportError(overflowMessage(m_expressionText, e));
    }
}

// Count counts every row, null or not. Every other kind skips null values, so Avg divides by the
// number of non-null values only.
void Aggregate::add(const QVariant& v) {
    if (m_kind == Kind::Count) {
        ++m_count;
        return;
    }
    if (values::isNull(v)) return;
    ++m_count;
    // Once m_whole is cleared it stays cleared until reset. For example, adding 2, 3 and then 1.5
    // leaves m_wholeSum at 5, but Sum returns m_sum, which is 6.5.
    if (m_whole && isIntegral(v)) {
        bool ok = false;
        const qlonglong n = values::toInt64(v, &ok);
        // Both a value that cannot be read as a 64-bit integer and a sum that would overflow raise
        // an error instead of wrapping.
        if (!ok || __builtin_add_overflow(m_wholeSum, n, &m_wholeSum))
            throw ReportError(QStringLiteral("integer overflow in %1").arg(m_source));
    } else {
        m_whole = false;
    }
    m_sum += values::toNumber(v);
    if (values::isNull(m_min) || compareValues(v, m_min) < 0) m_min = v;
    if (values::isNull(m_max) || compareValues(v, m_max) > 0) m_max = v;
}

void Aggregate::accumulate(EvalContext& ctx) { add(currentValue(ctx)); }

QVariant Aggregate::value() const {
    switch (m_kind) {
        case Kind::Sum: return m_whole ? QVariant(m_wholeSum) : numberResult(m_sum);
        case Kind::Count: return m_count;
        // When no non-null value has arrived, the average is 0.0 rather than a division by zero.
        case Kind::Avg: return m_count ? QVariant(m_sum / double(m_count)) : QVariant(0.0);
        // Min and Max are null when no non-null value has arrived.
        case Kind::Min: return m_min;
        case Kind::Max: return m_max;
    }
    return {};
}

}  // namespace reportengine
