/*
 * Adapts SQL written for another dialect so that SQLite runs it, and adds a format() SQL function
 * for day-count dates. Tokenize splits the text into tokens whose texts join back to the input.
 * Translator walks them once: it drops TOP n after SELECT and the * in DELETE * FROM, turns
 * double-quoted text into single-quoted, and writes each SELECT's LIMIT when its parenthesis level
 * closes. FormatFunction turns its first argument into a day count and passes it with the pattern
 * to FormatDayCount, which expands runs of pattern letters into date and time fields.
 */
#include "data/SqlDialect.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <optional>

#include "data/DayCount.h"
#include "data/ElapsedHours.h"

namespace {

// Text is a quoted constant and Name a bracketed or backquoted name; Punct is any other single
// character.
enum class Kind { Space, Comment, Text, Name, Word, Number, Punct };

struct Token {
    Kind kind;
    QString text;
};

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Index just past a run delimited by `close`, where a doubled `close` stands for itself.
qsizetype QuotedEnd(const QString& s, qsizetype start, QChar close) {
    // Starts past the opening character, so 'it''s' ends after its last quote. A ']' is never
    // doubled, so [a]]b] ends at its first ']'. An unclosed run reaches the end of the text.
    qsizetype i = start + 1;
    while (i < s.size()) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close && close != u']') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

QList<Token> Tokenize(const QString& s) {
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // Each token covers the text from i to end, and the next one starts at end, so joining the
        // token texts gives back the input exactly.
        qsizetype end = i + 1;
        Kind kind = Kind::Punct;
        if (c.isSpace()) {
            while (end < s.size() && s[end].isSpace()) ++end;
            kind = Kind::Space;
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            // A line comment stops before its newline, which then becomes a Space token.
            end = s.indexOf(u'\n', i);
            end = end < 0 ? s.size() : end;
            kind = Kind::Comment;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            end = s.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            end = end < 0 ? s.size() : end + 2;
            kind = Kind::Comment;
        } else if (c == u'\'' || c == u'"') {
            end = QuotedEnd(s, i, c);
            kind = Kind::Text;
        } else if (c == u'[') {
            end = QuotedEnd(s, i, u']');
            kind = Kind::Name;
        } else if (c == u'`') {
            end = QuotedEnd(s, i, u'`');
            kind = Kind::Name;
        } else if (IsWordStart(c)) {
            while (end < s.size() && IsWordPart(s[end])) ++end;
            kind = Kind::Word;
        } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            while (end < s.size() && (s[end].isLetterOrNumber() || s[end] == u'.')) ++end;
            // A number swallows letters and dots, so 1e5, 3.25 and 12abc are each one Number
            // token.
            kind = Kind::Number;
        }
        tokens.append({kind, s.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

bool IsSignificant(const Token& t) { return t.kind != Kind::Space && t.kind != Kind::Comment; }

bool IsWord(const Token& t, const char* word) {
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A text constant written in double quotes, as SQLite's single-quoted constant.
QString SingleQuoted(const QString& doubleQuoted) {
    // For example, "a""b's" becomes 'a"b''s'. A missing closing quote is tolerated by taking the
    // rest of the token.
    QString inner = doubleQuoted.mid(
        1, doubleQuoted.endsWith(u'"') && doubleQuoted.size() > 1 ? doubleQuoted.size() - 2 : doubleQuoted.size() - 1);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    inner.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

class Translator {
public:
    explicit Translator(const QString& sql) : m_tokens(Tokenize(sql)) {}

    QString Run() {
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (m_skip.contains(i)) continue;
            const Token& t = m_tokens[i];
            if (t.kind == Kind::Punct && t.text == u"(") {
                ++m_depth;
            } else if (t.kind == Kind::Punct && t.text == u")") {
                // A ')' first closes a pending LIMIT of the SELECT inside it, so (SELECT TOP 1 x
                // FROM t) becomes (SELECT x FROM t LIMIT 1).
                FlushLimit(m_depth);
                if (m_depth > 0) --m_depth;
            } else if (t.kind == Kind::Punct && t.text == u";" && m_depth == 0) {
                FlushLimit(0);
            } else if (IsWord(t, "DELETE")) {
                SkipStarAfterDelete(i);
            } else if (IsWord(t, "SELECT")) {
                TakeTop(i);
            }
            // The token is appended after any LIMIT is flushed, so the LIMIT goes before the ')'
            // or ';'.
            m_out += t.kind == Kind::Text && t.text.startsWith(u'"') ? SingleQuoted(t.text) : t.text;
            // Skipped tokens, blanks and comments never move this mark, so a LIMIT lands right
            // after the last real token, before trailing blanks or comments.
            if (IsSignificant(t)) m_lastSignificantEnd = m_out.size();
        }
        // Deepest first, for text that ends with SELECTs still pending.
        for (qsizetype depth = m_limits.size() - 1; depth >= 0; --depth) FlushLimit(depth);
        return m_out;
    }

private:
    qsizetype NextSignificant(qsizetype i) const {
        for (++i; i < m_tokens.size(); ++i)
            if (IsSignificant(m_tokens[i])) return i;
        return -1;
    }

    // Skips token i and the blanks after it.
    void SkipWithBlanks(qsizetype i) {
        m_skip.insert(i);
        if (i + 1 < m_tokens.size() && m_tokens[i + 1].kind == Kind::Space) m_skip.insert(i + 1);
    }

    void SkipStarAfterDelete(qsizetype deleteAt) {
        const qsizetype star = NextSignificant(deleteAt);
        if (star < 0 || m_tokens[star].text != u"*") return;
        const qsizetype from = NextSignificant(star);
        // Only DELETE * FROM loses its star; DELETE * followed by anything else is left as
        // written.
        if (from >= 0 && IsWord(m_tokens[from], "FROM")) SkipWithBlanks(star);
    }

    void TakeTop(qsizetype selectAt) {
        qsizetype top = NextSignificant(selectAt);
        // SELECT DISTINCT TOP 3 keeps DISTINCT and loses TOP 3.
        if (top >= 0 && (IsWord(m_tokens[top], "DISTINCT") || IsWord(m_tokens[top], "ALL"))) top = NextSignificant(top);
        if (top < 0 || !IsWord(m_tokens[top], "TOP")) return;
        const qsizetype count = NextSignificant(top);
        // TOP must be followed by a literal number; TOP (n) or TOP @n is left as written.
        if (count < 0 || m_tokens[count].kind != Kind::Number) return;
        const qsizetype after = NextSignificant(count);
        if (after >= 0 && IsWord(m_tokens[after], "PERCENT")) return;  // left for the store to refuse
        SkipWithBlanks(top);
        SkipWithBlanks(count);
        // Stored at the depth of the SELECT itself, since Run has already counted the '(' before a
        // subquery's SELECT.
        if (m_limits.size() <= m_depth) m_limits.resize(m_depth + 1);
        m_limits[m_depth] = m_tokens[count].text;
    }

    // Ends the SELECT at this depth with its LIMIT, right after its last significant token.
    void FlushLimit(qsizetype depth) {
        if (depth >= m_limits.size() || !m_limits[depth]) return;
        m_out.insert(m_lastSignificantEnd, QStringLiteral(" LIMIT ") + *m_limits[depth]);
        // 7 is the length of " LIMIT ", which keeps the mark after the inserted text.
        m_lastSignificantEnd += 7 + m_limits[depth]->size();
        m_limits[depth].reset();
    }

    QList<Token> m_tokens;
    QSet<qsizetype> m_skip;
    QList<std::optional<QString>> m_limits;  // per parenthesis depth
    qsizetype m_depth = 0;
    qsizetype m_lastSignificantEnd = 0;
    QString m_out;
};

// Formatting --------------------------------------------------------------------------------

int RunLength(const QString& pattern, qsizetype i) {
    int n = 1;
    while (i + n < pattern.size() && pattern[i + n].toLower() == pattern[i].toLower()) ++n;
    return n;
}

QString Padded(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

void DeletePattern(void* pattern) { delete static_cast<QString*>(pattern); }

// The pattern argument, converted once per statement: it is the same for every row.
const QString& PatternArgument(sqlite3_context* context, sqlite3_value* argument) {
    // Slot 1 is the pattern argument. SQLite keeps the converted pattern between the rows of one
    // statement while that argument stays the same.
    if (auto* known = static_cast<QString*>(sqlite3_get_auxdata(context, 1))) return *known;
    auto* pattern = new QString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argument))));
    sqlite3_set_auxdata(context, 1, pattern, &DeletePattern);
    // sqlite3_set_auxdata may drop the value at once, so it is read back instead of being assumed
    // kept.
    if (auto* kept = static_cast<QString*>(sqlite3_get_auxdata(context, 1))) return *kept;
    // Not kept (out of memory): this row's copy lives until the row is done.
    static thread_local QString lastPattern;
    lastPattern = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argument)));
    return lastPattern;
}

void FormatFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // NULL in gives NULL out.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString& pattern = PatternArgument(context, args[1]);
    double days = 0;
    // Numbers are taken as day counts as they stand. Text is read as an ISO date-time, and text
    // that does not parse is returned unchanged.
    if (sqlite3_value_numeric_type(args[0]) == SQLITE_INTEGER || sqlite3_value_numeric_type(args[0]) == SQLITE_FLOAT) {
        days = sqlite3_value_double(args[0]);
    } else {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(args[0])));
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
        if (!parsed.isValid()) {
            sqlite3_result_value(context, args[0]);
            return;
        }
        days = DateTimeToDays(parsed);
    }
    const QByteArray result = FormatDayCount(days, pattern).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, because result is freed when the function
    // returns.
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString TranslateToSqlite(const QString& Sql) { return Translator(Sql).Run(); }

QString FormatDayCount(double Days, const QString& Pattern) {
    const QDate date = DaysToDate(Days);
    const QTime time = DaysToTime(Days);
    // The C locale makes month and day names English, whatever the system locale.
    const QLocale names = QLocale::c();
    QString out;
    // Set by an hour field and kept over separators, so the m in hh:mm means minutes while the m
    // in dd/mm means the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < Pattern.size();) {
        const QChar c = Pattern[i].toLower();
        // Runs are counted without case. Letters beyond what a field takes start the next field,
        // so yyyyyy gives a four-digit year followed by a two-digit one.
        int n = RunLength(Pattern, i);
        bool isHour = false;
        if (c == u'y') {
            // y gives the day of the year, yy the two-digit year and yyyy the four-digit year; yyy
            // is read as yy followed by y.
            n = n >= 4 ? 4 : (n >= 2 ? 2 : 1);
            out += n == 4   ? Padded(date.year(), 4)
                   : n == 2 ? Padded(date.year() % 100, 2)
                            : QString::number(date.dayOfYear());
        } else if (c == u'm' && afterHour && n <= 2) {
            out += n == 2 ? Padded(time.minute(), 2) : QString::number(time.minute());
        } else if (c == u'm') {
            n = qMin(n, 4);
            out += n == 4   ? names.monthName(date.month(), QLocale::LongFormat)
                   : n == 3 ? names.monthName(date.month(), QLocale::ShortFormat)
                   : n == 2 ? Padded(date.month(), 2)
                            : QString::number(date.month());
        } else if (c == u'd') {
            n = qMin(n, 4);
            out += n == 4   ? names.dayName(date.dayOfWeek(), QLocale::LongFormat)
                   : n == 3 ? names.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                   : n == 2 ? Padded(date.day(), 2)
                            : QString::number(date.day());
        } else if (c == u'h' || c == u'n' || c == u's') {
            n = qMin(n, 2);
            const int value = c == u'h' ? time.hour() : c == u'n' ? time.minute() : time.second();
            out += n == 2 ? Padded(value, 2) : QString::number(value);
            isHour = c == u'h';
        } else if (c == u'\\' && i + 1 < Pattern.size()) {
            out += Pattern[i + 1];
            i += 2;
            continue;
        } else {
            out += Pattern.mid(i, n);
            i += n;
            continue;  // separators keep an hour's claim on the following m
        }
        afterHour = isHour;
        i += n;
    }
    return out;
}

int RegisterDialectFunctions(sqlite3* Db) {
    const int result = sqlite3_create_function_v2(Db, "format", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  &FormatFunction, nullptr, nullptr, nullptr);
    // The elapsed-hours function is registered only if format was, and the first failing SQLite
    // code is returned.
    return result == SQLITE_OK ? RegisterElapsedHoursFunction(Db) : result;
}
