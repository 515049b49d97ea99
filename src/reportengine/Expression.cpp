#include "reportengine/Expression.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <limits>

#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

namespace reportengine {

namespace {

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor, Neg, Not };

using BuiltinFn = QVariant (*)(const QVariantList&, EvalContext&, const ExprNode&);

struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
};

}  // namespace

struct ExprNode {
    enum class Kind { Constant, Field, Identifier, Unary, Binary, Call, UserCall, IIf, AggregateRef };
    Kind kind = Kind::Constant;
    int depth = 1;
    // Where the node's text lies in the expression's source, for error messages.
    qsizetype start = 0;
    qsizetype length = 0;
    QVariant constant;
    QString name;
    QString field;
    Op op = Op::Add;
    BuiltinFn fn = nullptr;
    std::vector<std::unique_ptr<ExprNode>> args;
    std::unique_ptr<Aggregate> aggregate;
};

namespace {

// An integer operation whose result does not fit in 64 bits. Thrown by the node that overflowed
// and turned into a ReportError quoting that node's text where the source is known.
struct IntegerOverflow {
    const ExprNode* node;
};

bool isInteger(const QVariant& v) { return values::isWholeNumber(v); }

qlonglong checkedInteger(const QVariant& v, const ExprNode& node) {
    bool ok = false;
    const qlonglong n = values::toInt64(v, &ok);
    if (!ok) throw IntegerOverflow{&node};
    return n;
}

// Rounding and cutting of a number to a 64-bit integer; integers stay as they are.
qlonglong wholePart(const QVariant& v, double (*cut)(double), const ExprNode& node) {
    if (isInteger(v)) return checkedInteger(v, node);
    return checkedInteger(QVariant(cut(values::toNumber(v))), node);
}

QString textArg(const QVariantList& a, int i, EvalContext& ctx) { return values::toText(a.value(i), ctx.locale()); }

QDateTime dateArg(const QVariantList& a, int i) {
    const QDateTime dt = values::toDateTime(a.value(i));
    if (!dt.isValid()) throw ReportError(QStringLiteral("'%1' is not a valid date").arg(values::toText(a.value(i))));
    return dt;
}

QVariant numberResult(double v) {
    if (v == std::floor(v) && std::fabs(v) < 9e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

int compareValues(const QVariant& a, const QVariant& b);

const Builtin kBuiltins[] = {
    {"IntToStr", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode& n) -> QVariant {
         return QString::number(wholePart(
             a[0], [](double x) { return std::round(x); }, n));
     }},
    {"FloatToStr", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         return values::toText(QVariant(values::toNumber(a[0])), c.locale());
     }},
    {"StrToInt", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         bool ok = false;
         const qlonglong v = textArg(a, 0, c).trimmed().toLongLong(&ok);
         if (!ok) throw ReportError(QStringLiteral("'%1' is not a valid integer value").arg(textArg(a, 0, c)));
         return v;
     }},
    {"StrToFloat", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         bool ok = false;
         const QString s = textArg(a, 0, c).trimmed();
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
         return values::toText(dateArg(a, 0).time(), c.locale());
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
         const qlonglong start = std::max<qlonglong>(1, values::toInteger(a[1]));
         const qlonglong count = values::toInteger(a[2]);
         if (count <= 0 || start > s.size()) return QString();
         return s.mid(start - 1, count);
     }},
    {"Length", 1, 1,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         return qlonglong(textArg(a, 0, c).size());
     }},
    {"Pos", 2, 2,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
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
         return wholePart(
             a[0], [](double x) { return std::trunc(x); }, n);
     }},
    {"Int", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         if (isInteger(a[0])) return a[0];
         return numberResult(std::trunc(values::toNumber(a[0])));
     }},
    {"Frac", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         const double x = values::toNumber(a[0]);
         return x - std::trunc(x);
     }},
    {"Abs", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode& n) -> QVariant {
         if (isInteger(a[0])) {
             const qlonglong x = checkedInteger(a[0], n);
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
         const QDate d(int(std::clamp<qlonglong>(values::toInteger(a[0]), -1, 10000)),
                       int(std::clamp<qlonglong>(values::toInteger(a[1]), 0, 13)),
                       int(std::clamp<qlonglong>(values::toInteger(a[2]), 0, 32)));
         if (!d.isValid() || d.year() < 1) throw ReportError(QStringLiteral("Invalid argument to date encode"));
         return d;
     }},
    {"EncodeTime", 3, 4,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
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
         const qlonglong months = a.size() > 1 ? values::toInteger(a[1]) : 1;
         // Months beyond any calendar date are refused rather than wrapped.
         if (std::llabs(months) > 12LL * 100000) throw ReportError(QStringLiteral("Invalid argument to date encode"));
         const QDateTime moved(dt.date().addMonths(int(months)), dt.time());
         if (values::isDateLike(a[0]) && a[0].typeId() == QMetaType::QDate) return moved.date();
         return moved;
     }},
    {"ValidDate", 1, 1,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
         if (values::isDateLike(a[0])) return values::toDateTime(a[0]).isValid();
         const QString s = values::toText(a[0]).trimmed();
         if (s.isEmpty()) return false;
         bool number = false;
         s.toDouble(&number);
         return !number && values::toDateTime(s).isValid();
     }},
    {"Max", 2, 2,
     [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant {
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
         const QVariantList flags = a.size() > 3 ? a[3].toList() : QVariantList();
         for (const QVariant& f : flags) {
             const QString flag = values::toText(f);
             all = all || flag.compare(QLatin1String("rfReplaceAll"), Qt::CaseInsensitive) == 0;
             ignoreCase = ignoreCase || flag.compare(QLatin1String("rfIgnoreCase"), Qt::CaseInsensitive) == 0;
         }
         if (from.isEmpty()) return s;
         const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
         if (all) return s.replace(from, to, cs);
         const qsizetype at = s.indexOf(from, 0, cs);
         return at < 0 ? s : s.replace(at, from.size(), to);
     }},
    {"Format", 1, 2,
     [](const QVariantList& a, EvalContext& c, const ExprNode&) -> QVariant {
         const QVariantList args = a.size() > 1
                                       ? (a[1].typeId() == QMetaType::QVariantList ? a[1].toList() : QVariantList{a[1]})
                                       : QVariantList();
         return values::formatText(textArg(a, 0, c), args, c.locale());
     }},
    {"Now", 0, 0,
     [](const QVariantList&, EvalContext& c, const ExprNode&) -> QVariant {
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

const Builtin* findBuiltin(const QString& name) {
    static const QHash<QString, const Builtin*> byName = [] {
        QHash<QString, const Builtin*> h;
        for (const auto& b : kBuiltins) h.insert(QString::fromLatin1(b.name).toLower(), &b);
        return h;
    }();
    return byName.value(name.toLower(), nullptr);
}

bool aggregateKind(const QString& name, Aggregate::Kind* kind) {
    static const QHash<QString, Aggregate::Kind> kinds{{QStringLiteral("sum"), Aggregate::Kind::Sum},
                                                       {QStringLiteral("count"), Aggregate::Kind::Count},
                                                       {QStringLiteral("avg"), Aggregate::Kind::Avg},
                                                       {QStringLiteral("min"), Aggregate::Kind::Min},
                                                       {QStringLiteral("max"), Aggregate::Kind::Max}};
    const auto it = kinds.find(name.toLower());
    if (it == kinds.end()) return false;
    *kind = *it;
    return true;
}

bool hasText(const QVariant& v) {
    if (values::isNumeric(v)) return true;
    switch (v.typeId()) {
        case QMetaType::QDate: return v.toDate().isValid();
        case QMetaType::QTime: return v.toTime().isValid();
        case QMetaType::QDateTime: return v.toDateTime().isValid();
        default: return false;
    }
}

// Compares two values: numbers and dates by value, texts by text; a text that reads as a number
// compares as one against a number. Integers compare exactly.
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
        bool ok = false;
        (aText ? a : b).toString().trimmed().toDouble(&ok);
        if (!ok) {
            const int c = values::toText(a).compare(values::toText(b));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    if (isInteger(a) && isInteger(b)) {
        bool okA = false, okB = false;
        const qlonglong x = values::toInt64(a, &okA), y = values::toInt64(b, &okB);
        if (okA && okB) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = values::toNumber(a), y = values::toNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool isIntegral(const QVariant& v) { return isInteger(v) || v.typeId() == QMetaType::Bool; }

QVariant dateResult(double days) {
    const QDateTime dt = values::dateTimeFromDays(days);
    if (!dt.isValid()) throw ReportError(QStringLiteral("date out of range"));
    return dt;
}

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
    if (op == Op::Div) {
        const double y = values::toNumber(b);
        if (y == 0.0) throw ReportError(QStringLiteral("Division by zero"));
        return values::toNumber(a) / y;
    }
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

QVariant evaluateNode(const ExprNode& node, EvalContext& ctx) {
    switch (node.kind) {
        case ExprNode::Kind::Constant: return node.constant;
        case ExprNode::Kind::Field: return ctx.field(node.name, node.field);
        case ExprNode::Kind::Identifier: return ctx.identifier(node.name);
        case ExprNode::Kind::AggregateRef: return node.aggregate->value();
        case ExprNode::Kind::Unary: {
            const QVariant v = evaluateNode(*node.args[0], ctx);
            if (node.op == Op::Not)
                return isInteger(v) ? QVariant(~checkedInteger(v, node)) : QVariant(!values::toBool(v));
            if (isIntegral(v)) {
                const qlonglong x = checkedInteger(v, node);
                if (x == std::numeric_limits<qlonglong>::min()) throw IntegerOverflow{&node};
                return -x;
            }
            return -values::toNumber(v);
        }
        case ExprNode::Kind::IIf:
            return values::toBool(evaluateNode(*node.args[0], ctx)) ? evaluateNode(*node.args[1], ctx)
                                                                    : evaluateNode(*node.args[2], ctx);
        case ExprNode::Kind::Binary: {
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

QString overflowMessage(const QString& source, const IntegerOverflow& e) {
    const QString text = e.node ? source.mid(e.node->start, e.node->length).trimmed() : QString();
    return QStringLiteral("integer overflow in %1").arg(text.isEmpty() ? source.trimmed() : text);
}

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    std::unique_ptr<ExprNode> parseAll() {
        auto node = parseExpression();
        skipSpace();
        if (m_pos < m_text.size()) fail(QStringLiteral("unexpected '%1'").arg(m_text.mid(m_pos, 10)));
        return node;
    }

    QList<Aggregate*> aggregates;
    bool usesTotalPages = false;

private:
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("%1 at position %2").arg(what, QString::number(m_pos + 1)));
    }

    [[noreturn]] void failTooDeep() const {
        throw ExpressionTooDeep(QStringLiteral("the expression is nested more than %1 levels deep at position %2")
                                    .arg(kMaxExpressionDepth)
                                    .arg(m_pos + 1));
    }

    // Counts the parser's own nesting: parentheses, arguments and prefix operators.
    struct Nesting {
        Parser& parser;
        explicit Nesting(Parser& p) : parser(p) {
            if (++parser.m_nesting > kMaxExpressionDepth) parser.failTooDeep();
        }
        ~Nesting() { --parser.m_nesting; }
    };

    void skipSpace() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
    }

    qsizetype startOfNext() {
        skipSpace();
        return m_pos;
    }

    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    bool matchKeyword(const char* word) {
        skipSpace();
        const QLatin1String w(word);
        if (QStringView(m_text).mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && isIdentChar(m_text[end])) return false;
        m_pos = end;
        return true;
    }

    bool matchSymbol(const char* symbol) {
        skipSpace();
        const QLatin1String s(symbol);
        if (!QStringView(m_text).mid(m_pos).startsWith(s)) return false;
        m_pos += s.size();
        return true;
    }

    // Gives a node made of its children its place in the text and its depth.
    void finish(ExprNode& n, qsizetype start) {
        n.start = start;
        n.length = m_pos - start;
        for (const auto& child : n.args) n.depth = std::max(n.depth, child->depth + 1);
        if (n.depth > kMaxExpressionDepth) failTooDeep();
    }

    std::unique_ptr<ExprNode> binary(Op op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b, qsizetype start) {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        finish(*n, start);
        return n;
    }

    // Operators bind as in Pascal: prefix operators (not, -) first, then * / div mod and, then
    // + - or xor, and comparisons last, so conditions joined by "and" need their parentheses.
    std::unique_ptr<ExprNode> parseExpression() {
        Nesting nesting(*this);
        const qsizetype start = startOfNext();
        auto left = parseAdditive();
        static const std::pair<const char*, Op> ops[] = {{"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
                                                         {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto& [symbol, op] : ops)
            if (matchSymbol(symbol)) {
                auto right = parseAdditive();
                return binary(op, std::move(left), std::move(right), start);
            }
        return left;
    }

    std::unique_ptr<ExprNode> parseAdditive() {
        const qsizetype start = startOfNext();
        auto left = parseTerm();
        for (;;) {
            Op op;
            if (matchSymbol("+"))
                op = Op::Add;
            else if (matchSymbol("-"))
                op = Op::Sub;
            else if (matchKeyword("or"))
                op = Op::Or;
            else if (matchKeyword("xor"))
                op = Op::Xor;
            else
                return left;
            auto right = parseTerm();
            left = binary(op, std::move(left), std::move(right), start);
        }
    }

    std::unique_ptr<ExprNode> parseTerm() {
        const qsizetype start = startOfNext();
        auto left = parseUnary();
        for (;;) {
            Op op;
            if (matchSymbol("*"))
                op = Op::Mul;
            else if (matchSymbol("/"))
                op = Op::Div;
            else if (matchKeyword("div"))
                op = Op::IntDiv;
            else if (matchKeyword("mod"))
                op = Op::Mod;
            else if (matchKeyword("and"))
                op = Op::And;
            else
                return left;
            auto right = parseUnary();
            left = binary(op, std::move(left), std::move(right), start);
        }
    }

    std::unique_ptr<ExprNode> parseUnary() {
        const qsizetype start = startOfNext();
        Op op;
        if (matchSymbol("-"))
            op = Op::Neg;
        else if (matchKeyword("not"))
            op = Op::Not;
        else if (matchSymbol("+")) {
            Nesting nesting(*this);
            return parseUnary();
        } else
            return parsePrimary();
        Nesting nesting(*this);
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Unary;
        n->op = op;
        n->args.push_back(parseUnary());
        finish(*n, start);
        return n;
    }

    static std::unique_ptr<ExprNode> constant(const QVariant& v) {
        auto n = std::make_unique<ExprNode>();
        n->constant = v;
        return n;
    }

    std::unique_ptr<ExprNode> parsePrimary() {
        skipSpace();
        if (m_pos >= m_text.size()) fail(QStringLiteral("unexpected end of expression"));
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            auto inner = parseExpression();
            if (!matchSymbol(")")) fail(QStringLiteral("')' expected"));
            return inner;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
            return parseNumber();
        if (c == QLatin1Char('$')) return parseHex();
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) return parseString();
        if (c == QLatin1Char('<')) return parseBracketedReference();
        if (c == QLatin1Char('[')) return parseList();
        if (c.isLetter() || c == QLatin1Char('_')) return parseName();
        fail(QStringLiteral("unexpected '%1'").arg(c));
    }

    // [a, b, ...]: the arguments of Format and the flags of StringReplace.
    std::unique_ptr<ExprNode> parseList() {
        const qsizetype start = m_pos++;
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Call;
        n->name = QStringLiteral("[]");
        n->fn = [](const QVariantList& a, EvalContext&, const ExprNode&) -> QVariant { return QVariant(a); };
        if (!matchSymbol("]")) {
            for (;;) {
                n->args.push_back(parseExpression());
                if (matchSymbol("]")) break;
                if (!matchSymbol(",")) fail(QStringLiteral("',' or ']' expected"));
            }
        }
        finish(*n, start);
        return n;
    }

    std::unique_ptr<ExprNode> parseNumber() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
        bool isFloat = false;
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('.') && m_pos + 1 < m_text.size() &&
            m_text[m_pos + 1].isDigit()) {
            isFloat = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
        }
        if (m_pos < m_text.size() && m_text[m_pos].toLower() == QLatin1Char('e')) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == QLatin1Char('+') || m_text[p] == QLatin1Char('-'))) ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                isFloat = true;
                m_pos = p;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
            }
        }
        const QString digits = m_text.mid(start, m_pos - start);
        if (!isFloat) {
            bool ok = false;
            const qlonglong v = digits.toLongLong(&ok);
            if (ok) return constant(v);
        }
        return constant(digits.toDouble());
    }

    std::unique_ptr<ExprNode> parseHex() {
        const qsizetype start = ++m_pos;
        while (m_pos < m_text.size() && isxdigit(m_text[m_pos].toLatin1())) ++m_pos;
        bool ok = false;
        // Sixteen digits are a bit pattern: $FFFFFFFFFFFFFFFF is -1.
        const qulonglong v = m_text.mid(start, m_pos - start).toULongLong(&ok, 16);
        if (!ok) fail(QStringLiteral("hexadecimal number expected"));
        return constant(qlonglong(v));
    }

    // Pascal strings: 'it''s' and character codes such as #13, which may follow each other.
    std::unique_ptr<ExprNode> parseString() {
        QString value;
        for (;;) {
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
                ++m_pos;
                for (;;) {
                    if (m_pos >= m_text.size()) fail(QStringLiteral("unterminated string"));
                    if (m_text[m_pos] == QLatin1Char('\'')) {
                        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        break;
                    }
                    value += m_text[m_pos++];
                }
            } else if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('#')) {
                const qsizetype start = ++m_pos;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
                if (m_pos == start) fail(QStringLiteral("character code expected"));
                bool ok = false;
                const uint code = m_text.mid(start, m_pos - start).toUInt(&ok);
                if (!ok || code > 0x10FFFF)
                    fail(QStringLiteral("character code #%1 is out of range").arg(m_text.mid(start, m_pos - start)));
                // Codes beyond the first 65536 take two UTF-16 units.
                if (code <= 0xFFFF) {
                    value += QChar(char16_t(code));
                } else {
                    const char32_t wide = code;
                    value += QString::fromUcs4(&wide, 1);
                }
            } else {
                break;
            }
        }
        return constant(value);
    }

    std::unique_ptr<ExprNode> reference(const QString& dataset, const QString& field) {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Field;
        n->name = dataset.trimmed();
        n->field = field;
        return n;
    }

    std::unique_ptr<ExprNode> identifier(const QString& name) {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Identifier;
        n->name = name;
        if (name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0) usesTotalPages = true;
        return n;
    }

    // <Dataset."field"> or <Variable>.
    std::unique_ptr<ExprNode> parseBracketedReference() {
        const qsizetype start = ++m_pos;
        bool inQuote = false;
        while (m_pos < m_text.size() && (inQuote || m_text[m_pos] != QLatin1Char('>'))) {
            if (m_text[m_pos] == QLatin1Char('"')) inQuote = !inQuote;
            ++m_pos;
        }
        if (m_pos >= m_text.size()) fail(QStringLiteral("'>' expected"));
        const QString inner = m_text.mid(start, m_pos - start).trimmed();
        ++m_pos;
        const qsizetype quote = inner.indexOf(QLatin1String(".\""));
        if (quote > 0 && inner.endsWith(QLatin1Char('"')))
            return reference(inner.left(quote), inner.mid(quote + 2, inner.size() - quote - 3));
        const qsizetype dot = inner.indexOf(QLatin1Char('.'));
        if (dot > 0) return reference(inner.left(dot), inner.mid(dot + 1).trimmed());
        if (inner.isEmpty()) fail(QStringLiteral("name expected"));
        return identifier(inner);
    }

    std::unique_ptr<ExprNode> parseName() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isIdentChar(m_text[m_pos])) ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('#')) ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        if (m_text.mid(m_pos, 2) == QLatin1String(".\"")) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 2);
            if (close < 0) fail(QStringLiteral("'\"' expected"));
            const QString field = m_text.mid(m_pos + 2, close - m_pos - 2);
            m_pos = close + 1;
            return reference(name, field);
        }
        if (matchSymbol("(")) return parseCall(name, start);
        // The flags of StringReplace stand for themselves.
        if (name.compare(QLatin1String("rfReplaceAll"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("rfIgnoreCase"), Qt::CaseInsensitive) == 0)
            return constant(name);
        if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return constant(true);
        if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return constant(false);
        if (name.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
            return constant(QVariant());
        return identifier(name);
    }

    std::vector<std::unique_ptr<ExprNode>> parseArguments() {
        std::vector<std::unique_ptr<ExprNode>> args;
        if (matchSymbol(")")) return args;
        for (;;) {
            args.push_back(parseExpression());
            if (matchSymbol(")")) return args;
            if (!matchSymbol(",")) fail(QStringLiteral("',' or ')' expected"));
        }
    }

    std::unique_ptr<ExprNode> parseCall(const QString& name, qsizetype start) {
        auto args = parseArguments();
        Aggregate::Kind kind;
        // MIN and MAX of two values are the plain functions; with a band name they are totals.
        const bool twoValues = args.size() == 2 && args[1]->kind != ExprNode::Kind::Identifier;
        if (aggregateKind(name, &kind) &&
            !(twoValues && (kind == Aggregate::Kind::Min || kind == Aggregate::Kind::Max)))
            return makeAggregate(name, kind, std::move(args), start);
        auto n = std::make_unique<ExprNode>();
        n->name = name;
        if (name.compare(QLatin1String("IIF"), Qt::CaseInsensitive) == 0) {
            if (args.size() != 3) fail(QStringLiteral("IIF needs 3 arguments"));
            n->kind = ExprNode::Kind::IIf;
        } else if (const Builtin* b = findBuiltin(name)) {
            if (int(args.size()) < b->minArgs || int(args.size()) > b->maxArgs)
                fail(QStringLiteral("wrong number of arguments for %1").arg(QLatin1String(b->name)));
            n->kind = ExprNode::Kind::Call;
            n->fn = b->fn;
        } else {
            n->kind = ExprNode::Kind::UserCall;
        }
        n->args = std::move(args);
        finish(*n, start);
        return n;
    }

    static QString bandNameOf(const ExprNode& node) {
        return node.kind == ExprNode::Kind::Identifier ? node.name : QString();
    }

    // SUM(expr[, Band[, flags]]), COUNT(Band[, flags]); flag 2 keeps a running total.
    std::unique_ptr<ExprNode> makeAggregate(const QString& name, Aggregate::Kind kind,
                                            std::vector<std::unique_ptr<ExprNode>> args, qsizetype start) {
        std::unique_ptr<ExprNode> argument;
        QString band;
        qsizetype next = 0;
        if (kind != Aggregate::Kind::Count) {
            if (args.empty()) fail(QStringLiteral("%1 needs an expression").arg(name));
            argument = std::move(args[0]);
            next = 1;
        }
        if (qsizetype(args.size()) > next) {
            band = bandNameOf(*args[next]);
            if (band.isEmpty()) fail(QStringLiteral("%1 expects a band name").arg(name));
            ++next;
        }
        bool running = false;
        if (qsizetype(args.size()) > next) {
            const ExprNode& flags = *args[next];
            running = flags.kind == ExprNode::Kind::Constant && (values::toInteger(flags.constant) & 2) != 0;
            ++next;
        }
        if (qsizetype(args.size()) > next) fail(QStringLiteral("too many arguments for %1").arg(name));
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::AggregateRef;
        if (argument) n->depth = argument->depth + 1;
        finish(*n, start);
        n->aggregate = std::make_unique<Aggregate>(kind, std::move(argument), band, running,
                                                   m_text.mid(start, m_pos - start), m_text);
        aggregates.append(n->aggregate.get());
        return n;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_nesting = 0;
};

}  // namespace

Aggregate::Aggregate(Kind kind, std::unique_ptr<ExprNode> argument, QString bandName, bool running, QString source,
                     QString expressionText)
    : m_kind(kind),
      m_argument(std::move(argument)),
      m_bandName(std::move(bandName)),
      m_running(running),
      m_source(std::move(source)),
      m_expressionText(std::move(expressionText)) {}

Aggregate::~Aggregate() = default;

void Aggregate::reset() {
    m_whole = true;
    m_wholeSum = 0;
    m_sum = 0.0;
    m_count = 0;
    m_min = m_max = QVariant();
}

QVariant Aggregate::currentValue(EvalContext& ctx) const {
    if (m_kind == Kind::Count) return true;
    try {
        return evaluateNode(*m_argument, ctx);
    } catch (const IntegerOverflow& e) {
        throw ReportError(overflowMessage(m_expressionText, e));
    }
}

void Aggregate::add(const QVariant& v) {
    if (m_kind == Kind::Count) {
        ++m_count;
        return;
    }
    if (values::isNull(v)) return;
    ++m_count;
    if (m_whole && isIntegral(v)) {
        bool ok = false;
        const qlonglong n = values::toInt64(v, &ok);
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
        case Kind::Avg: return m_count ? QVariant(m_sum / double(m_count)) : QVariant(0.0);
        case Kind::Min: return m_min;
        case Kind::Max: return m_max;
    }
    return {};
}

Expression::~Expression() = default;

std::unique_ptr<Expression> Expression::compile(const QString& text) {
    Parser parser(text);
    auto root = parser.parseAll();
    std::unique_ptr<Expression> e(new Expression);
    e->m_source = text;
    e->m_root = std::move(root);
    e->m_usesTotalPages = parser.usesTotalPages;
    e->m_aggregates = parser.aggregates;
    return e;
}

QVariant Expression::evaluate(EvalContext& ctx) const {
    try {
        return evaluateNode(*m_root, ctx);
    } catch (const IntegerOverflow& e) {
        throw ReportError(overflowMessage(m_source, e));
    }
}

TextTemplate::TextTemplate(const QString& text) : m_text(text) {
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the matching ']' while skipping quoted strings and nested brackets.
        qsizetype depth = 1, j = i + 1;
        bool inQuote = false;
        for (; j < n; ++j) {
            const QChar c = text[j];
            if (c == QLatin1Char('\'')) inQuote = !inQuote;
            if (inQuote) continue;
            if (c == QLatin1Char('[')) ++depth;
            if (c == QLatin1Char(']') && --depth == 0) break;
        }
        if (j >= n) {
            m_error = QStringLiteral("']' expected after position %1").arg(i + 1);
            literal += text.mid(i);
            break;
        }
        const QString source = text.mid(i + 1, j - i - 1);
        if (!literal.isEmpty()) m_parts.push_back({literal, nullptr});
        literal.clear();
        try {
            m_parts.push_back({QString(), Expression::compile(source)});
            m_hasExpressions = true;
        } catch (const ReportError& e) {
            if (dynamic_cast<const ExpressionTooDeep*>(&e) && !m_tooDeep) {
                m_tooDeep = true;
                m_error = e.message();
            } else if (m_error.isEmpty()) {
                m_error = QStringLiteral("[%1]: %2").arg(source, e.message());
            }
            m_parts.push_back({text.mid(i, j - i + 1), nullptr});
        }
        i = j + 1;
    }
    if (!literal.isEmpty()) m_parts.push_back({literal, nullptr});
}

TextTemplate TextTemplate::literal(const QString& text) {
    TextTemplate t;
    t.m_text = text;
    if (!text.isEmpty()) t.m_parts.push_back({text, nullptr});
    return t;
}

TextTemplate::TextTemplate(TextTemplate&&) noexcept = default;
TextTemplate& TextTemplate::operator=(TextTemplate&&) noexcept = default;
TextTemplate::~TextTemplate() = default;

bool TextTemplate::usesTotalPages() const {
    for (const auto& p : m_parts)
        if (p.expression && p.expression->usesTotalPages()) return true;
    return false;
}

QList<Aggregate*> TextTemplate::aggregates() const {
    QList<Aggregate*> all;
    for (const auto& p : m_parts)
        if (p.expression) all += p.expression->aggregates();
    return all;
}

QStringList builtinFunctionNames() {
    QStringList names;
    for (const auto& b : kBuiltins) names << QString::fromLatin1(b.name);
    names << QStringLiteral("IIF") << QStringLiteral("SUM") << QStringLiteral("COUNT") << QStringLiteral("AVG")
          << QStringLiteral("MIN") << QStringLiteral("MAX");
    return names;
}

}  // namespace reportengine
