#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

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

    Aggregate(Kind kind, std::unique_ptr<ExprNode> argument, QString bandName, bool running);
    ~Aggregate();

    Kind kind() const { return m_kind; }
    const QString& bandName() const { return m_bandName; }
    bool isRunningTotal() const { return m_running; }
    void reset();
    void accumulate(EvalContext& ctx);
    QVariant value() const;

private:
    Kind m_kind;
    std::unique_ptr<ExprNode> m_argument;
    QString m_bandName;
    bool m_running;
    double m_sum = 0.0;
    qlonglong m_count = 0;
    QVariant m_min, m_max;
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

    // Each expression's value goes through `format` before it joins the text.
    template <typename Format>
    QString evaluate(EvalContext& ctx, Format&& format) const {
        QString out;
        for (const auto& part : m_parts) out += part.expression ? format(part.expression->evaluate(ctx)) : part.literal;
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
};

// The built-in functions by name (any letter case), so the designer can list them.
QStringList builtinFunctionNames();

}  // namespace reportengine
