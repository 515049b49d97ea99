#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <vector>

#include "reportengine/TextsPerFont.h"

class QPainter;

namespace reportengine {

// Texts shaped into glyphs once and drawn from then on: a report repeats the same dates, names
// and figures on every page, and shaping a text costs more than drawing it. One per painting run
// (the pages of one print or export).
class ShapedTexts {
public:
    // Keeps the glyphs of the text whose baseline starts at `origin` (as with QPainter::drawText),
    // to be drawn with others in the same pen: one drawing call per font face instead of one per
    // text, which printers and PDF files pay for each.
    // Underlined, struck-out or overlined texts are drawn at once, as the painter draws them.
    void gather(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font);
    void drawGathered(QPainter& painter);

    // The glyphs as drawText would lay the text out on one line, moved so that the baseline is at 0.
    static QList<QGlyphRun> shape(const QString& text, const QFont& font);

private:
    using Runs = QList<QGlyphRun>;
    const Runs& runsOf(const QString& text, const QFont& font);
    struct Gathered {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Gathered> m_gathered;
    TextsPerFont<Runs> m_runs;
};

}  // namespace reportengine
