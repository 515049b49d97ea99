#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace reportengine {

// A text as glyphs of one face, with what they stand for: its characters in UTF-8 and the clusters
// that tie characters to glyphs (a ligature is one glyph for several letters), so a PDF viewer
// copies and finds the text that was written.
struct PdfTextRun {
    QRawFont font;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;  // on the text's base line, from its origin
    std::string utf8;
    std::vector<std::pair<int, int>> clusters;  // bytes, glyphs
    // Each glyph is the one the face's character map gives its character: a viewer finds the
    // characters from the glyphs alone, and utf8 and clusters are left empty.
    bool mappedOneToOne = false;
    // The lines the painter draws through underlined, struck-out and overlined fonts' glyphs.
    std::vector<QRectF> bars;
};
using PdfTextRuns = std::vector<PdfTextRun>;

// The glyph runs of `length` characters from `from` in a laid-out text, as QTextLayout or
// QTextFragment give them.
using GlyphRunsOf = std::function<QList<QGlyphRun>(int from, int length)>;

// A text shaped as drawText lays it out on one line, its base line at 0.
PdfTextRuns pdfTextRuns(const QString& text, const QFont& font);
// The runs of `text`, which starts at `start` in what `runsOf` lays out; positions as it gives them.
PdfTextRuns pdfTextRuns(const QString& text, int start, const GlyphRunsOf& runsOf);

}  // namespace reportengine
