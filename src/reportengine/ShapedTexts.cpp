/*
 * Draws single-line texts from glyph runs that are cached per text and font, instead of shaping
 * each text again. gather either draws a text at once or adds its undecorated runs to per-face
 * lists of glyphs, with positions already made absolute. drawGathered then draws each list in one
 * call. The caller must call drawGathered before changing the pen and at the end of painting, or
 * the gathered glyphs are lost or drawn in the wrong pen.
 */
#include "reportengine/ShapedTexts.h"

#include <QPainter>
#include <algorithm>
#include <QTextLayout>
#include <QTextOption>

namespace reportengine {

const ShapedTexts::Runs& ShapedTexts::runsOf(const QString& text, const QFont& font) {
    // The returned reference points into m_runs, which is given shape to build runs for a text and
    // font.
    return *m_runs.find(text, font, [](const QString& t, const QFont& f) { return std::optional<Runs>(shape(t, f)); });
}

void ShapedTexts::gather(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font) {
    // The painter draws the lines of decorated fonts along the whole text, which glyph runs drawn
    // on their own do not match to the pixel.
    if (font.underline() || font.strikeOut() || font.overline()) {
        // Flushing first keeps the drawing order, so glyphs gathered earlier are not drawn over
        // this text later.
        drawGathered(painter);
        painter.drawText(origin, text);
        return;
    }
    for (const QGlyphRun& run : runsOf(text, font)) {
        // Runs with any flag set are drawn on their own, since merging them into a face's list
        // would drop their flags.
        if (run.flags() != QGlyphRun::GlyphRunFlags()) {
            painter.drawGlyphRun(origin, run);
            continue;
        }
        const QRawFont face = run.rawFont();
        // This is a linear search over the faces gathered so far.
        auto it = std::find_if(m_gathered.begin(), m_gathered.end(), [&](const Gathered& g) { return g.font == face; });
        if (it == m_gathered.end()) it = m_gathered.insert(m_gathered.end(), Gathered{face, {}, {}});
        it->glyphs += run.glyphIndexes();
        for (const QPointF& p : run.positions()) it->positions.append(p + origin);
    }
}

void ShapedTexts::drawGathered(QPainter& painter) {
    for (Gathered& g : m_gathered) {
        if (g.glyphs.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes(g.glyphs);
        run.setPositions(g.positions);
        painter.drawGlyphRun(QPointF(0.0, 0.0), run);
        // The lists are emptied but the entries stay, so faces seen before need no new search
        // entry.
        g.glyphs.clear();
        g.positions.clear();
    }
}

QList<QGlyphRun> ShapedTexts::shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    // NoWrap keeps the whole text on one line, as drawText does.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // If no valid line was made, there are no runs.
    if (!line.isValid()) return {};
    Runs runs = layout.glyphRuns();
    // Glyph positions are measured from the line's top. Subtracting the ascent puts the baseline
    // at y = 0, so with an ascent of 12 a glyph at y 12 moves to 0.
    const QPointF toBaseline(0.0, -line.ascent());
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p += toBaseline;
        run.setPositions(positions);
    }
    return runs;
}

}  // namespace reportengine
