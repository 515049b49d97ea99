#include "reportengine/ShapedTexts.h"

#include <QPainter>
#include <algorithm>
#include <QTextLayout>
#include <QTextOption>

namespace reportengine {

namespace {
constexpr qsizetype kLongestRememberedText = 200;
constexpr qsizetype kRememberedTextsPerFont = 20000;
}  // namespace

const ShapedTexts::Runs& ShapedTexts::runsOf(const QString& text, const QFont& font) {
    if (text.size() > kLongestRememberedText) {
        m_unremembered = shape(text, font);
        return m_unremembered;
    }
    PerFont& perFont = forFont(font);
    auto it = perFont.runs.constFind(text);
    if (it == perFont.runs.cend()) {
        if (perFont.runs.size() >= kRememberedTextsPerFont) perFont.runs.clear();
        it = perFont.runs.insert(text, shape(text, font));
    }
    return *it;
}

void ShapedTexts::gather(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font) {
    for (const QGlyphRun& run : runsOf(text, font)) {
        if (run.flags() != QGlyphRun::GlyphRunFlags()) {
            painter.drawGlyphRun(origin, run);
            continue;
        }
        const QRawFont face = run.rawFont();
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
        g.glyphs.clear();
        g.positions.clear();
    }
}

ShapedTexts::PerFont& ShapedTexts::forFont(const QFont& font) {
    if (m_last && font.isCopyOf(m_last->font)) return *m_last;
    for (const auto& known : m_fonts) {
        if (font.isCopyOf(known->font) || font == known->font) {
            m_last = known.get();
            return *m_last;
        }
    }
    m_fonts.push_back(std::make_unique<PerFont>(PerFont{font, {}}));
    m_last = m_fonts.back().get();
    return *m_last;
}

QList<QGlyphRun> ShapedTexts::shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return {};
    Runs runs = layout.glyphRuns();
    const QPointF toBaseline(0.0, -line.ascent());
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p += toBaseline;
        run.setPositions(positions);
    }
    return runs;
}

}  // namespace reportengine
