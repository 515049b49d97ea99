/*
 * Breaks text into lines that fit a width and places them as baseline points inside a box,
 * measuring every width through a per-font cache. metrics finds a font's Measure first by a copy
 * check in a short recent list, then by the font's key in a map that is never emptied. breakLines
 * and place both measure through it, so widths of short texts learned while breaking are reused
 * when aligning the same lines. A caller breaks the lines, may ask neededHeight to size the box,
 * then places them.
 */
#include "reportengine/TextLayout.h"

namespace reportengine {

namespace {
// Texts longer than this are measured every time and never stored.
constexpr qsizetype kLongestRememberedText = 80;
constexpr qsizetype kRememberedTexts = 16384;
}  // namespace

double TextLayout::Measure::advance(const QString& text) {
    if (text.size() > kLongestRememberedText) return fm.horizontalAdvance(text);
    if (const auto it = widths.constFind(text); it != widths.cend()) return *it;
    // Once a font holds this many widths the whole table is dropped rather than aged, which keeps
    // memory per font bounded.
    if (widths.size() >= kRememberedTexts) widths.clear();
    const double width = fm.horizontalAdvance(text);
    widths.insert(text, width);
    return width;
}

TextLayout::Measure& TextLayout::metrics(const QFont& font) {
    // A copy check costs far less than building font.key(). A font that is equal but not a copy
    // falls through to the key look-up and then joins the recent list as well.
    for (const auto& [known, metrics] : m_recent)
        if (font.isCopyOf(known)) return *metrics;
    const QString key = font.key();
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) it = m_metrics.insert(key, std::make_shared<Measure>(font));
    // The recent list keeps at most 32 entries and drops the oldest first; the shared pointer
    // keeps a Measure alive in both containers.
    if (m_recent.size() >= 32) m_recent.erase(m_recent.begin());
    m_recent.emplace_back(font, *it);
    return **it;
}

double TextLayout::lineHeight(const QFont& font, double lineSpacing) { return metrics(font).fm.height() + lineSpacing; }

double TextLayout::ascent(const QFont& font) { return metrics(font).fm.ascent(); }

QStringList TextLayout::breakLines(const QString& text, const QFont& font, double width, bool wordWrap) {
    QStringList lines;
    // An empty text gives no lines at all, not one empty line.
    if (text.isEmpty()) return lines;
    Measure& measure = metrics(font);
    // A lone carriage return breaks the line too: templates end lines with one (HLTrim does).
    QString normalized = text;
    if (normalized.contains(QLatin1Char('\r'))) {
        normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // A text of one paragraph stays the same string, shared with the line that shows it.
    const QStringList paragraphs = normalized.contains(QLatin1Char('\n')) ? normalized.split(QLatin1Char('\n'))
                                                                          : QStringList{normalized};
    for (const QString& paragraph : paragraphs) {
        // Without wrapping, or when the whole paragraph fits, the paragraph becomes one line as it
        // stands, even if it is wider than the box.
        if (!wordWrap || measure.advance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        while (i < n) {
            // Take the next word with the blanks before it.
            qsizetype j = i;
            while (j < n && paragraph[j].isSpace()) ++j;
            while (j < n && !paragraph[j].isSpace()) ++j;
            const QString word = paragraph.mid(i, j - i);
            // Words carry their leading blanks, so a line that fits keeps the spacing as typed;
            // "ab cd" is read as "ab" and " cd".
            if (measure.advance(line + word) <= width) {
                line += word;
                i = j;
                continue;
            }
            // The word does not fit, so the line is closed and the blanks before the word are
            // skipped; the loop then retries the same word at the start of a fresh line.
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
                while (i < n && paragraph[i].isSpace()) ++i;
                continue;
            }
            // A word longer than the box breaks where it must.
            QString piece;
            const QString bare = word.trimmed();
            for (QChar c : bare) {
                // A piece is closed before the character that would overflow it, and a character
                // wider than the box still forms a piece of its own. The last piece stays open as
                // the start of the next line.
                if (!piece.isEmpty() && measure.advance(piece + c) > width) {
                    lines << piece;
                    piece.clear();
                }
                piece += c;
            }
            line = piece;
            i = j;
        }
        lines << line;
    }
    return lines;
}

double TextLayout::neededHeight(const QStringList& lines, const QFont& font, const Box& box) {
    // This counts lineSpacing after every line, including the last. For example, 3 lines of font
    // height 14 with spacing 2 and gapY 1 need 3*16 + 2 = 50.
    return double(lines.size()) * lineHeight(font, box.lineSpacing) + 2.0 * box.gapY;
}

TextLines TextLayout::place(const QStringList& lines, const QFont& font, const Box& box, bool keepAll) {
    TextLines placed;
    if (lines.isEmpty()) return placed;
    Measure& measure = metrics(font);
    const double step = lineHeight(font, box.lineSpacing);
    const QRectF& r = box.rect;
    qsizetype count = lines.size();
    if (!keepAll) {
        // Worked out in floating point: a box of any height, even one no number can count, keeps
        // every line that fits and at least the first.
        const double fitting = (r.height() - 2.0 * box.gapY + box.lineSpacing + 0.5) / step;
        // The spacing is added back because the last line needs none below it, and the 0.5 lets a
        // box up to half a pixel short keep its last line. For example, height 40, gapY 1, spacing
        // 2 and step 16 give (40-2+2+0.5)/16 = 2.53, so 2 lines stay.
        if (fitting < double(count)) count = fitting >= 1.0 ? qsizetype(fitting) : 1;
    }
    // The block height leaves out the spacing after the last line; centring and bottom alignment
    // use it.
    const double textHeight = double(count) * step - box.lineSpacing;
    double y = r.top() + box.gapY;
    if (box.vAlign == VAlign::Center) y = r.top() + (r.height() - textHeight) / 2.0;
    if (box.vAlign == VAlign::Bottom) y = r.bottom() - box.gapY - textHeight;
    placed.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QString& line = lines[i];
        double x = r.left() + box.gapX;
        if (box.hAlign == HAlign::Right || box.hAlign == HAlign::Center) {
            const double w = measure.advance(line);
            x = box.hAlign == HAlign::Right ? r.right() - box.gapX - w : r.left() + (r.width() - w) / 2.0;
        }
        // Each point is a baseline: the line's top plus the font ascent.
        placed.push_back({line, QPointF(x, y + double(i) * step + measure.fm.ascent())});
    }
    return placed;
}

}  // namespace reportengine
