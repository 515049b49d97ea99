#pragma once

// The inside of a compiled expression, shared by its parser, its built-in functions and its
// evaluation; nothing outside the expression files uses it.

#include <QList>
#include <QString>
#include <QVariant>
#include <cmath>
#include <memory>
#include <vector>

#include "reportengine/Expression.h"
#include "reportengine/Values.h"

namespace reportengine {

namespace expr {

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Xor, Neg, Not };

using BuiltinFn = QVariant (*)(const QVariantList&, EvalContext&, const ExprNode&);

struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
};

}  // namespace expr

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
    expr::Op op = expr::Op::Add;
    expr::BuiltinFn fn = nullptr;
    std::vector<std::unique_ptr<ExprNode>> args;
    std::unique_ptr<Aggregate> aggregate;
};

namespace expr {

// An integer operation whose result does not fit in 64 bits. Thrown by the node that overflowed
// and turned into a ReportError quoting that node's text where the source is known.
struct IntegerOverflow {
    const ExprNode* node;
};

inline bool isInteger(const QVariant& v) { return values::isWholeNumber(v); }

inline bool isIntegral(const QVariant& v) { return isInteger(v) || v.typeId() == QMetaType::Bool; }

inline qlonglong checkedInteger(const QVariant& v, const ExprNode& node) {
    bool ok = false;
    const qlonglong n = values::toInt64(v, &ok);
    if (!ok) throw IntegerOverflow{&node};
    return n;
}

inline QVariant numberResult(double v) {
    if (v == std::floor(v) && std::fabs(v) < 9e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

// Compares two values: numbers and dates by value, texts by text; a text that reads as a number
// compares as one against a number. Integers compare exactly.
int compareValues(const QVariant& a, const QVariant& b);

QVariant evaluateNode(const ExprNode& node, EvalContext& ctx);

// The error message of an overflow inside the expression `source`.
QString overflowMessage(const QString& source, const IntegerOverflow& e);

// A built-in function by name (any letter case); null when there is none.
const Builtin* findBuiltin(const QString& name);

struct ParsedExpression {
    std::unique_ptr<ExprNode> root;
    QList<Aggregate*> aggregates;
    bool usesTotalPages = false;
};

// Parses a whole expression. Throws ReportError (ExpressionTooDeep for one nested too deeply).
ParsedExpression parse(const QString& text);

}  // namespace expr

}  // namespace reportengine
