/*
 * Parses expression text into an ExprNode tree by recursive descent, in Pascal style. Each level,
 * from parseExpression through parseAdditive, parseTerm and parseUnary down to parsePrimary,
 * remembers where its text starts, and finish stores each node's span and depth so that later
 * messages can quote the part that failed. Two checks bound nesting: the Nesting guard counts
 * recursion and finish counts tree depth, and both throw ExpressionTooDeep past
 * kMaxExpressionDepth; any other error throws ReportError with a one-based position. Along the way
 * the Parser gathers aggregate calls and notes any use of TotalPages#, which parse() returns with
 * the tree.
 */
#include <QHash>
#include <QStringView>
#include <algorithm>

#include "reportengine/ExpressionTree.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

namespace reportengine {

namespace expr {

namespace {

// Matches regardless of letter case; *kind is left untouched when the name is not an aggregate.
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

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // Text left over after a complete expression is an error quoting up to ten characters of it:
    // "1 2" fails with "unexpected '2' at position 3".
    std::unique_ptr<ExprNode> parseAll() {
        auto node = parseExpression();
        skipSpace();
        if (m_pos < m_text.size()) fail(QStringLiteral("unexpected '%1'").arg(m_text.mid(m_pos, 10)));
        return node;
    }

    // Raw pointers to the Aggregate objects owned by the AggregateRef nodes of the tree being
    // built.
    QList<Aggregate*> aggregates;
    bool usesTotalPages = false;

private:
    // The position is the current scan position, reported one-based.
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
        // The guard raises the count on entry and lowers it in its destructor, so the count also
        // unwinds when an error is thrown. It stops deep recursion before any node exists, which
        // finish cannot do because it sees a node only once its children are built.
        explicit Nesting(Parser& p) : parser(p) {
            if (++parser.m_nesting > kMaxExpressionDepth) parser.failTooDeep();
        }
        ~Nesting() { --parser.m_nesting; }
    };

    void skipSpace() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
    }

    // Starting after the spaces keeps a node's span free of leading blanks when it is quoted in
    // messages.
    qsizetype startOfNext() {
        skipSpace();
        return m_pos;
    }

    static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // Case-insensitive and whole-word: "OR" matches "or", but "order" does not, because the next
    // character continues the name.
    bool matchKeyword(const char* word) {
        skipSpace();
        const QLatin1String w(word);
        if (QStringView(m_text).mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && isIdentChar(m_text[end])) return false;
        m_pos = end;
        return true;
    }

    // A plain prefix test with no word boundary, so callers must try longer symbols first.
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

    // The span starts at the leftmost operand, so in "1 - 2 - 3" the outer node (1 - 2) - 3 covers
    // the whole text.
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
        // At most one comparison per level: in "a = b = c" the second "=" is left over, so
        // parseAll reports "unexpected '= c' at position 7".
        Nesting nesting(*this);
        const qsizetype start = startOfNext();
        auto left = parseAdditive();
        // Two-character operators come first, so "<=" is not read as "<" followed by "=".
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

    // A prefix operator applies to the whole unary operand after it, so "-2 * 3" is (-2) * 3 and
    // "- - 5" nests two negations. A unary '+' adds no node but still counts a level, so a long
    // run of '+' cannot recurse without bound. A literal's minus is a Neg node too:
    // 9223372036854775808 does not fit a qlonglong, so -9223372036854775808 ends up a double.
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
        // A leading '.' starts a number only before a digit, as in .5.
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

    // The result is an integer only when there is no fraction or exponent and the digits fit a
    // qlonglong: "12" is 12, "1.5" and "1e3" are doubles, and 99999999999999999999 becomes a
    // double. An "e" without digits is not consumed, so "1e" leaves "e" for the caller.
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

    // A '$' without digits, or more digits than 64 bits hold, fails the conversion and so the
    // parse.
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
                        // A doubled quote inside the string stands for one quote.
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
                // Codes above 0x10FFFF, or too long to convert, are refused.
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

    // Only the dataset name is trimmed; the field name is kept as written.
    std::unique_ptr<ExprNode> reference(const QString& dataset, const QString& field) {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Field;
        n->name = dataset.trimmed();
        n->field = field;
        return n;
    }

    // Any mention of TotalPages#, in any letter case, marks the whole expression for the second
    // pass.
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

    // A name may end in one '#', so Page# and TotalPages# are names. Written without angle
    // brackets, a field reference needs the quoted form Dataset."field", which ends at the next
    // '"'; Data.Field leaves ".Field" as unexpected text. A following '(' makes a call even after
    // spaces, since matchSymbol skips them.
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
        // These words are constants in any letter case; every other name is an identifier that the
        // context resolves when the expression is evaluated.
        if (name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return constant(true);
        if (name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return constant(false);
        if (name.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
            return constant(QVariant());
        return identifier(name);
    }

    std::vector<std::unique_ptr<ExprNode>> parseArguments() {
        std::vector<std::unique_ptr<ExprNode>> args;
        // f() gives an empty argument list.
        if (matchSymbol(")")) return args;
        for (;;) {
            args.push_back(parseExpression());
            if (matchSymbol(")")) return args;
            if (!matchSymbol(",")) fail(QStringLiteral("',' or ')' expected"));
        }
    }

    // MIN(a, b) with b not a bare identifier is the plain function, but MIN(<d."x">, MasterData1)
    // is a total over the band MasterData1; a variable passed bare as the second argument is taken
    // as a band name as well. SUM, COUNT and AVG are totals whatever their arguments.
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
        // IIF gets its own node kind so that only the chosen branch runs. Argument counts are
        // checked here for built-ins; a user function's are not.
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

    // Only an identifier names a band, so both MasterData1 and <MasterData1> are accepted.
    static QString bandNameOf(const ExprNode& node) {
        return node.kind == ExprNode::Kind::Identifier ? node.name : QString();
    }

    // SUM(expr[, Band[, flags]]), COUNT(Band[, flags]); flag 2 keeps a running total.
    std::unique_ptr<ExprNode> makeAggregate(const QString& name, Aggregate::Kind kind,
                                            std::vector<std::unique_ptr<ExprNode>> args, qsizetype start) {
        // COUNT takes no expression, so its first argument is the band; COUNT() has no band at
        // all.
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
            // Flags count only when written as a constant: SUM(x, Band, 3) is a running total
            // because 3 has the 2 bit set, SUM(x, Band, 1) is not, and a computed flag keeps no
            // running total.
            running = flags.kind == ExprNode::Kind::Constant && (values::toInteger(flags.constant) & 2) != 0;
            ++next;
        }
        if (qsizetype(args.size()) > next) fail(QStringLiteral("too many arguments for %1").arg(name));
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::AggregateRef;
        // The argument moves into the Aggregate rather than into args, so its depth is added here
        // to keep finish's depth check covering it.
        if (argument) n->depth = argument->depth + 1;
        finish(*n, start);
        // The source is the call as written, from the name to its ')', passed together with the
        // whole text of the expression.
        n->aggregate = std::make_unique<Aggregate>(kind, std::move(argument), band, running,
                                                   m_text.mid(start, m_pos - start), m_text);
        aggregates.append(n->aggregate.get());
        return n;
    }

    // Held by reference: the text must outlive the Parser, which parse() ensures by keeping both
    // within one call.
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_nesting = 0;
};

}  // namespace

// Throws ReportError, or ExpressionTooDeep, at the first error, so no partial tree is returned; on
// success the tree owns every aggregate listed.
ParsedExpression parse(const QString& text) {
    Parser parser(text);
    ParsedExpression parsed;
    parsed.root = parser.parseAll();
    parsed.aggregates = parser.aggregates;
    parsed.usesTotalPages = parser.usesTotalPages;
    return parsed;
}

}  // namespace expr

}  // namespace reportengine
