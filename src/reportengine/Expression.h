#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "reportengine/ReportError.h"

namespace reportengine {

// What an expression reads while it runs: data fields, variables and system values, and calls of
// functions that the engine does not know itself.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(const QString& dataset, const QString& field) = 0;
    // Variables and system values (Page#, TotalPages#, Line#, Date, Time) by name.
    virtual QVariant identifier(const QString& name) = 0;
    virtual QVariant userFunction(const QString& name, const QVariantList& args) = 0;
    virtual QLocale locale() const { return QLocale(); }
};

struct ExprNode;

// SUM, COUNT, AVG, MIN and MAX over the rows of a named data band. The engine feeds it one row at a
// time and resets it where the band that prints it starts over.
class Aggregate {
public:
    enum class Kind { Sum, Count, Avg, Min, Max };

    // `source` is the call as written; `expressionText` the whole expression it stands in.
    Aggregate(Kind kind, std::unique_ptr<ExprNode> argument, QString bandName, bool running, QString source,
              QString expressionText);
    ~Aggregate();

    Kind kind() const { return m_kind; }
    const QString& bandName() const { return m_bandName; }
    bool isRunningTotal() const { return m_running; }
    // The call as written, such as "SUM(<d.\"x\">, MasterData1)".
    const QString& source() const { return m_source; }
    void reset();
    // Evaluates the argument for the current row and adds it. Throws ReportError.
    void accumulate(EvalContext& ctx);
    // The argument's value for the current row, to be added later with add(): a total that must
    // count a row only once the row has its place (a page total) takes it this way.
    QVariant currentValue(EvalContext& ctx) const;
    void add(const QVariant& value);
    QVariant value() const;

private:
    Kind m_kind;
    std::unique_ptr<ExprNode> m_argument;
    QString m_bandName;
    bool m_running;
    QString m_source;
    QString m_expressionText;
    // Whole numbers add up exactly as long as every value is one.
    bool m_whole = true;
    qlonglong m_wholeSum = 0;
    double m_sum = 0.0;
    qlonglong m_count = 0;
    QVariant m_min, m_max;
};

// How deeply an expression may nest (parentheses, operators, calls). Deeper expressions are
// refused when compiled, so neither compiling nor evaluating can exhaust the stack.
constexpr int kMaxExpressionDepth = 200;

// A compile error of an expression nested beyond kMaxExpressionDepth. Such a text cannot be
// shown in a designer either, so a template holding one is refused as a whole.
class ExpressionTooDeep : public ReportError {
public:
    using ReportError::ReportError;
};

// One compiled expression. Compiling checks the syntax and resolves built-in function names, so a
// running report only walks the tree.
class Expression {
public:
    ~Expression();
    static std::unique_ptr<Expression> compile(const QString& text);

    QVariant evaluate(EvalContext& ctx) const;
    const QString& source() const { return m_source; }
    bool usesTotalPages() const { return m_usesTotalPages; }
    const QList<Aggregate*>& aggregates() const { return m_aggregates; }

private:
    Expression() = default;
    QString m_source;
    std::unique_ptr<ExprNode> m_root;
    bool m_usesTotalPages = false;
    QList<Aggregate*> m_aggregates;
};

// A text with [expression] parts, split once into literal and compiled parts. A text that does not
// compile keeps its error, which is reported when a report is prepared rather than when it loads,
// so a designer can still open the template.
class TextTemplate {
public:
    explicit TextTemplate(const QString& text = {});
    // A text shown as it stands, brackets and all.
    static TextTemplate literal(const QString& text);
    TextTemplate(TextTemplate&&) noexcept;
    TextTemplate& operator=(TextTemplate&&) noexcept;
    ~TextTemplate();

    const QString& text() const { return m_text; }
    bool hasExpressions() const { return m_hasExpressions; }
    bool usesTotalPages() const;
    const QString& compileError() const { return m_error; }
    QList<Aggregate*> aggregates() const;

    // A compile error of an expression nested too deeply (see ExpressionTooDeep).
    bool tooDeep() const { return m_tooDeep; }

    // Each expression's value goes through `format` before it joins the text.
    template <typename Format>
    QString evaluate(EvalContext& ctx, Format&& format) const {
        QString out;
        for (const auto& part : m_parts) out += part.expression ? format(part.expression->evaluate(ctx)) : part.literal;
        return out;
    }

    // The text piece by piece, with the expressions that use TotalPages# left out (null) for a
    // second pass once the page count is known.
    template <typename Format>
    QStringList evaluateAllButTotalPages(EvalContext& ctx, Format&& format) const {
        QStringList pieces;
        for (const auto& part : m_parts) {
            if (!part.expression)
                pieces << part.literal;
            else if (part.expression->usesTotalPages())
                pieces << QString();
            else
                pieces << format(part.expression->evaluate(ctx));
        }
        return pieces;
    }
    // Fills in the pieces left out by evaluateAllButTotalPages.
    template <typename Format>
    QString completeTotalPages(const QStringList& pieces, EvalContext& ctx, Format&& format) const {
        QString out;
        for (size_t i = 0; i < m_parts.size(); ++i) {
            const auto& part = m_parts[i];
            out += part.expression && part.expression->usesTotalPages() ? format(part.expression->evaluate(ctx))
                                                                        : pieces.value(qsizetype(i));
        }
        return out;
    }

private:
    struct Part {
        QString literal;
        std::unique_ptr<Expression> expression;
    };
    QString m_text;
    std::vector<Part> m_parts;
    QString m_error;
    bool m_hasExpressions = false;
    bool m_tooDeep = false;
};

// The built-in functions by name (any letter case), so the designer can list them.
QStringList builtinFunctionNames();

}  // namespace reportengine
