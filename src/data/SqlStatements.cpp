/*
 * Splits an SQL text into statements in one left-to-right pass of Splitter::Run, which keeps the
 * current position and line number as it goes. Quoted text, bracketed names and comments are
 * stepped over whole, so their semicolons and words never count. Every other run of letters,
 * digits, underscores and dollar signs becomes an upper-cased word of the current statement. At a
 * semicolon, SQLite's completeness test on the text since the last statement's start decides
 * whether the statement ends there.
 */
#include "data/SqlStatements.h"

#include <sqlite3.h>

namespace {
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

class Splitter {
public:
    explicit Splitter(const QString& text) : m_text(text) {}

    QList<TSqlStatement> Run() {
        QList<TSqlStatement> statements;
        TSqlStatement current;
        qsizetype start = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // Newlines of plain text and the one ending a line comment are counted here; the
            // skipping branches count their own.
            if (c == u'\n') {
                ++m_line;
                ++m_pos;
            } else if (c == u'\'' || c == u'"' || c == u'`') {
                SkipUntil(c);
            } else if (c == u'[') {
                SkipUntil(u']');
            } else if (c == u'-' && Peek(1) == u'-') {
                while (m_pos < m_text.size() && m_text[m_pos] != u'\n') ++m_pos;
            } else if (c == u'/' && Peek(1) == u'*') {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                // A block comment with no closing mark runs to the end of the text.
                const qsizetype stop = end < 0 ? m_text.size() : end + 2;
                for (qsizetype i = m_pos; i < stop; ++i)
                    if (m_text[i] == u'\n') ++m_line;
                m_pos = stop;
            } else if (IsWordChar(c)) {
                // Digits count as word characters, so 1.5 gives the words 1 and 5.
                const qsizetype begin = m_pos;
                while (m_pos < m_text.size() && IsWordChar(m_text[m_pos])) ++m_pos;
                // The line is taken at the first word, so blank lines and comments before a
                // statement don't shift it.
                if (current.words.isEmpty()) current.line = m_line;
                current.words.append(m_text.mid(begin, m_pos - begin).toUpper());
            } else if (c == u';') {
                ++m_pos;
                // A trigger's body holds semicolons of its own: the statement ends where SQLite says it is complete.
                if (!current.words.isEmpty() &&
                    !sqlite3_complete(m_text.mid(start, m_pos - start).toUtf8().constData()))
                    continue;
                // A lone semicolon, or one after only comments, adds no statement but still moves
                // start past itself.
                if (!current.words.isEmpty()) statements.append(current);
                current = {};
                start = m_pos;
            } else {
                ++m_pos;
            }
        }
        if (!current.words.isEmpty()) statements.append(current);
        return statements;
    }

private:
    QChar Peek(int ahead) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar(); }
    // Past the closing character; a doubled one inside stands for itself.
    void SkipUntil(QChar close) {
        // Steps over the opening character; an unclosed one runs to the end of the text.
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'\n') ++m_line;
            if (c != close) continue;
            // A doubled quote, as in 'it''s', stays inside; a bracketed name ends at its first ],
            // since no doubling is checked for brackets.
            if (close != u']' && m_pos < m_text.size() && m_text[m_pos] == close) {
                ++m_pos;
                continue;
            }
            return;
        }
    }

    // A reference to the caller's text, so a Splitter must not outlive that string;
    // SplitSqlStatements uses it only as a temporary.
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};
}  // namespace

QList<TSqlStatement> SplitSqlStatements(const QString& Text) { return Splitter(Text).Run(); }
