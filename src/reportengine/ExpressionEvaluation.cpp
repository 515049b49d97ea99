/*
 * Evaluates a compiled expression tree by switching on each node's kind: constants, fields and
 * identifiers read through EvalContext, aggregate totals, unary and binary operators, IIF and
 * calls. Arithmetic chooses between joining texts, shifting dates, exact 64-bit integer math and
 * double math according to the operand types. All comparisons go through compareValues, which
 * orders nulls, texts and numbers against each other. Integer overflow throws IntegerOverflow
 * carrying the node, and overflowMessage turns it into a message that quotes that node's part of
 * the source.
 */
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>

#include "reportengine/ExpressionTree.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

namespace reportengine {

namespace expr {

namespace {

bool hasText(const QVariant& v) {
    if (values::isNumeric(v)) return true;
    switch (v.typeId()) {
        case QMetaType::QDate: return v.toDate().isValid();
        case QMetaType::QTime: return v.toTime().isValid();
        case QMetaType::QDateTime: return v.toDateTime().isValid();
        default: return false;
    }
}

// The day count goes back through dateTimeFromDays; a result outside its range throws instead of
// yielding an invalid date.
QVariant dateResult(double days) {
    const QDateTime dt = values::dateTimeFromDays(days);
    if (!dt.isValid()) throw ReportError(QStringLiteral("date out of range"));
    return dt;
}

// The order of the checks decides the result: a text on either side of + joins texts first, so
// 'No. ' + 5 is text; a date-like left operand with a non-date right one shifts the date by that
// many days; only then come integer and floating arithmetic.
QVariant arithmetic(const ExprNode& node, const QVariant& a, const QVariant& b, EvalContext& ctx) {
    const Op op = node.op;
    if (op == Op::Add) {
        const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
        if (aText || bText) return values::toText(a, ctx.locale()) + values::toText(b, ctx.locale());
        if (values::isDateLike(a) && !values::isDateLike(b))
            return dateResult(values::toNumber(a) + values::toNumber(b));
    }
    if (op == Op::Sub && values::isDateLike(a) && !values::isDateLike(b))
        return dateResult(values::toNumber(a) - values::toNumber(b));
    // Both operands must be integers; the result truncates toward zero as in C++, so -7 div 2 is
    // -3 and -7 mod 2 is -1.
    if (op == Op::IntDiv || op == Op::Mod) {
        const qlonglong x = checkedInteger(a, node), y = checkedInteger(b, node);
        if (y == 0) throw ReportError(QStringLiteral("Division by zero"));
        if (y == -1) {
            // The one quotient that does not fit, and a remainder the processor would trap on.
            if (op == Op::Mod) return qlonglong(0);
            if (x == std::numeric_limits<qlonglong>::min()) throw IntegerOverflow{&node};
            return -x;
        }
        return op == Op::IntDiv ? x / y : x % y;
    }
    // Always gives a double, even when the division is exact: 6 / 3 gives 2.0.
    if (op == Op::Div) {
        const double y = values::toNumber(b);
        if (y == 0.0) throw ReportError(QStringLiteral("Division by zero"));
        return values::toNumber(a) / y;
    }
    // Exact 64-bit arithmetic that refuses to wrap: 9223372036854775807 + 1 throws IntegerOverflow
    // rather than turning negative.
    if (isIntegral(a) && isIntegral(b)) {
        const qlonglong x = checkedInteger(a, node), y = checkedInteger(b, node);
        qlonglong r = 0;
        bool overflow = false;
        switch (op) {
            case Op::Add: overflow = __builtin_add_overflow(x, y, &r); break;
            case Op::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
            case Op::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
            default: return {};
        }
        if (overflow) throw IntegerOverflow{&node};
        return r;
    }
    // Mixed or floating operands use doubles, so 1 + 0.5 is 1.5.
    const double x = values::toNumber(a), y = values::toNumber(b);
    switch (op) {
        case Op::Add: return x + y;
        case Op::Sub: return x - y;
        case Op::Mul: return x * y;
        default: return {};
    }
}

// "and", "or", "xor" and "not" work bit by bit on integers and as logic on everything else; a
// logical "and" or "or" whose left side decides the result skips the right side.
QVariant logical(const ExprNode& node, EvalContext& ctx);

}  // namespace

// Returns -1, 0 or 1. A null equals another null and the empty text, and is below any other text,
// so Null = '' holds; a null against a non-text falls through to the comparisons below.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool aNull = values::isNull(a), bNull = values::isNull(b);
    if (aNull || bNull) {
        if (aNull && bNull) return 0;
        const QVariant& other = aNull ? b : a;
        if (other.typeId() == QMetaType::QString) {
            const int c = other.toString().isEmpty() ? 0 : 1;
            return aNull ? -c : c;
        }
    }
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (aText && bText) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (aText || bText) {
        // The usual test for a missing value, <field> = '': a number or a valid date always has a
        // text, so there is nothing to write out to know that it is not empty.
        const QVariant& other = aText ? b : a;
        if ((aText ? a : b).toString().isEmpty() && hasText(other)) return aText ? -1 : 1;
        // A text that reads as a number, spaces trimmed, is compared as a number, so '10' > 9
        // holds where a text comparison would say otherwise; any other text makes both sides
        // compare as text.
        bool ok = false;
        (aText ? a : b).toString().trimmed().toDouble(&ok);
        if (!ok) {
            const int c = values::toText(a).compare(values::toText(b));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    // Compares as 64-bit integers when both convert, since doubles lose exactness above 2^53.
    if (isInteger(a) && isInteger(b)) {
        bool okA = false, okB = false;
        const qlonglong x = values::toInt64(a, &okA), y = values::toInt64(b, &okB);
        if (okA && okB) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = values::toNumber(a), y = values::toNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Recursion follows the tree, whose depth the parser caps at kMaxExpressionDepth. An AggregateRef
// reads the total accumulated so far and never evaluates its argument here.
QVariant evaluateNode(const ExprNode& node, EvalContext& ctx) {
    switch (node.kind) {
        case ExprNode::Kind::Constant: return node.constant;
        case ExprNode::Kind::Field: return ctx.field(node.name, node.field);
        case ExprNode::Kind::Identifier: return ctx.identifier(node.name);
        case ExprNode::Kind::AggregateRef: return node.aggregate->value();
        case ExprNode::Kind::Unary: {
            const QVariant v = evaluateNode(*node.args[0], ctx);
            // On an integer "not" flips every bit: not 5 is -6.
            if (node.op == Op::Not)
                return isInteger(v) ? QVariant(~checkedInteger(v, node)) : QVariant(!values::toBool(v));
            if (isIntegral(v)) {
                const qlonglong x = checkedInteger(v, node);
                if (x == std::numeric_limits<qlonglong>::min()) throw IntegerOverflow{&node};
                return -x;
            }
            return -values::toNumber(v);
        }
        // Only the chosen branch is evaluated, so IIF(x = 0, 0, 1 / x) never divides by zero.
        case ExprNode::Kind::IIf:
            return values::toBool(evaluateNode(*node.args[0], ctx)) ? evaluateNode(*node.args[1], ctx)
                                                                    : evaluateNode(*node.args[2], ctx);
        case ExprNode::Kind::Binary: {
            // Handed off before either side is evaluated, so logical can skip the right side.
            if (node.op == Op::And || node.op == Op::Or || node.op == Op::Xor) return logical(node, ctx);
            const QVariant a = evaluateNode(*node.args[0], ctx);
            const QVariant b = evaluateNode(*node.args[1], ctx);
            switch (node.op) {
                case Op::Eq: return compareValues(a, b) == 0;
                case Op::Ne: return compareValues(a, b) != 0;
                case Op::Lt: return compareValues(a, b) < 0;
                case Op::Le: return compareValues(a, b) <= 0;
                case Op::Gt: return compareValues(a, b) > 0;
                case Op::Ge: return compareValues(a, b) >= 0;
                default: return arithmetic(node, a, b, ctx);
            }
        }
        // Arguments are evaluated left to right first; a built-in has its function bound at
        // compile time, and any other name goes to the context.
        case ExprNode::Kind::Call:
        case ExprNode::Kind::UserCall: {
            QVariantList args;
            args.reserve(qsizetype(node.args.size()));
            for (const auto& a : node.args) args.append(evaluateNode(*a, ctx));
            return node.fn ? node.fn(args, ctx, node) : ctx.userFunction(node.name, args);
        }
    }
    return {};
}

namespace {

// Short-circuits only when the left side is not an integer. Two integers combine bit by bit: 6 and
// 3 is 2, 6 or 3 is 7, 6 xor 3 is 5; mixed operands combine as booleans, xor meaning "differ".
QVariant logical(const ExprNode& node, EvalContext& ctx) {
    const QVariant a = evaluateNode(*node.args[0], ctx);
    if (!isInteger(a)) {
        if (node.op == Op::And && !values::toBool(a)) return false;
        if (node.op == Op::Or && values::toBool(a)) return true;
    }
    const QVariant b = evaluateNode(*node.args[1], ctx);
    if (isInteger(a) && isInteger(b)) {
        const qlonglong x = checkedInteger(a, node), y = checkedInteger(b, node);
        return node.op == Op::And ? (x & y) : node.op == Op::Or ? (x | y) : (x ^ y);
    }
    const bool x = values::toBool(a), y = values::toBool(b);
    return node.op == Op::And ? (x && y) : node.op == Op::Or ? (x || y) : (x != y);
}

}  // namespace

// Quotes the overflowing node's span of the source, or the whole expression when there is no node
// or the span is blank.
QString overflowMessage(const QString& source, const IntegerOverflow& e) {
    const QString text = e.node ? source.mid(e.node->start, e.node->length).trimmed() : QString();
    return QStringLiteral("integer overflow in %1").arg(text.isEmpty() ? source.trimmed() : text);
}

}  // namespace expr

}  // namespace reportengine
