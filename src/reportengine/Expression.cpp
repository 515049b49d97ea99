/*
 * Compiles expression text into a tree and evaluates it, and splits report texts into literal
 * pieces and bracketed expressions. Expression::compile hands the parsing to expr::parse and keeps
 * the tree along with the aggregates and TotalPages# use that the parser noted. evaluate changes
 * only integer overflow into a ReportError. TextTemplate compiles each [..] part once, when it is
 * built, and records an error instead of throwing, keeping a part that does not compile as plain
 * text.
 */
#include "reportengine/Expression.h"

#include "reportengine/ExpressionTree.h"
#include "reportengine/ReportError.h"

namespace reportengine {

Expression::~Expression() = default;

// The pointers in m_aggregates point at Aggregate objects owned by nodes of m_root, so they stay
// valid only as long as this Expression lives.
std::unique_ptr<Expression> Expression::compile(const QString& text) {
    expr::ParsedExpression parsed = expr::parse(text);
    std::unique_ptr<Expression> e(new Expression);
    e->m_source = text;
    e->m_root = std::move(parsed.root);
    e->m_usesTotalPages = parsed.usesTotalPages;
    e->m_aggregates = parsed.aggregates;
    return e;
}

// Other ReportErrors, such as a division by zero, pass through unchanged; an overflow becomes a
// message quoting the overflowing part of m_source.
QVariant Expression::evaluate(EvalContext& ctx) const {
    try {
        return expr::evaluateNode(*m_root, ctx);
    } catch (const expr::IntegerOverflow& e) {
        throw ReportError(expr::overflowMessage(m_source, e));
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
        // An unclosed bracket ends the split: "a [b" keeps "a [b" as literal text and records "']'
        // expected after position 3", the one-based place of the '['.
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
            // A too-deep error replaces any earlier message the first time one occurs; any other
            // error is kept only when no message exists yet.
            if (dynamic_cast<const ExpressionTooDeep*>(&e) && !m_tooDeep) {
                m_tooDeep = true;
                m_error = e.message();
            } else if (m_error.isEmpty()) {
                m_error = QStringLiteral("[%1]: %2").arg(source, e.message());
            }
            // The failed part stays as its bracketed text, so evaluation shows it as written.
            m_parts.push_back({text.mid(i, j - i + 1), nullptr});
        }
        i = j + 1;
    }
    if (!literal.isEmpty()) m_parts.push_back({literal, nullptr});
}

// Nothing is parsed; an empty text gives no parts, so evaluating it yields an empty string.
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

}  // namespace reportengine
