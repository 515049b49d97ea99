/*
 * Converts Qt's glyph runs into PdfTextRun values: glyph indices, their positions, and what a PDF
 * viewer needs to recover the text. For each run, clustersOf compares the drawn glyphs with the
 * glyphs the face's character map gives each character. Where every glyph matches one character,
 * only glyphs are kept; otherwise the run carries its UTF-8 text and byte-to-glyph clusters.
 * Underline, strike-out and overline become rectangles. A text drawn with several faces is split
 * into stretches of one face before conversion, and the QFont overload lays the text out on a
 * single line and moves the base line to y 0.
 */
#include "reportengine/PdfTextRuns.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace reportengine {

namespace {

// How far ahead a ligature or a reordered glyph is looked past, in characters and in glyphs.
constexpr int kLookAhead = 8;

// The glyph the face's character map gives each character (a surrogate pair is one character).
std::vector<quint32> mappedGlyphs(const QRawFont& font, const QString& text, std::vector<int>& starts) {
    // A character the face cannot map, or maps to more than one glyph, gets glyph 0, which
    // clustersOf never treats as a one-to-one match.
    std::vector<quint32> glyphs;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate at the very end of the text is taken on its own.
        const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        quint32 glyph = 0;
        int count = 1;
        if (!font.glyphIndexesForChars(text.constData() + i, length, &glyph, &count) || count != 1) glyph = 0;
        glyphs.push_back(glyph);
        starts.push_back(int(i));
        i += length;
    }
    // The closing entry makes starts one longer than the glyphs, so starts[c + 1] bounds even the
    // last character.
    starts.push_back(int(text.size()));
    return glyphs;
}

// Counts UTF-8 bytes per UTF-16 unit: each surrogate unit counts 2, so a pair gives the 4 bytes of
// its UTF-8 form; 'é' (U+00E9) gives 2, '€' (U+20AC) gives 3.
int utf8Length(const QString& text, int from, int to) {
    int bytes = 0;
    for (int i = from; i < to; ++i) {
        const char16_t unit = text[i].unicode();
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : QChar::isSurrogate(unit) ? 2 : 3;
    }
    return bytes;
}

// Ties characters to glyphs: one to one where the face maps the character to the glyph drawn; a
// ligature or a reordering makes one cluster up to where both agree again.
std::vector<std::pair<int, int>> clustersOf(const QRawFont& font, const QString& text, const std::vector<quint32>& glyphs,
                                            bool& oneToOne) {
    oneToOne = true;
    std::vector<int> starts;
    const std::vector<quint32> mapped = mappedGlyphs(font, text, starts);
    const int characters = int(mapped.size()), drawn = int(glyphs.size());
    std::vector<std::pair<int, int>> clusters;
    int c = 0, g = 0;
    // Every pass emits one cluster (UTF-8 bytes, glyphs) and advances c, g or both, until both are
    // used up.
    while (c < characters || g < drawn) {
        if (c < characters && g < drawn && mapped[size_t(c)] == glyphs[size_t(g)] && mapped[size_t(c)] != 0) {
            clusters.emplace_back(utf8Length(text, starts[size_t(c)], starts[size_t(c + 1)]), 1);
            ++c, ++g;
            continue;
        }
        oneToOne = false;
        // Finds the nearest point, up to kLookAhead ahead on each side, where a character's mapped
        // glyph equals a drawn glyph. The smallest dc wins, since the outer loop stops once nextC
        // is set. For "fix" mapped as [f, i, x] and drawn as [fi, x]: dc 1 finds no match, dc 2
        // matches x at dg 1, so the cluster is (2 bytes, 1 glyph).
        int nextC = characters, nextG = drawn;
        for (int dc = 1; dc <= kLookAhead && c + dc < characters && nextC == characters; ++dc)
            for (int dg = 1; dg <= kLookAhead && g + dg < drawn; ++dg)
                if (mapped[size_t(c + dc)] == glyphs[size_t(g + dg)] && mapped[size_t(c + dc)] != 0) {
                    nextC = c + dc, nextG = g + dg;
                    break;
                }
        // When one side is exhausted, the rest of the other forms the last cluster, for instance
        // characters left over with no glyphs give (bytes, 0).
        if (c >= characters) nextG = drawn;
        if (g >= drawn) nextC = characters;
        clusters.emplace_back(utf8Length(text, starts[size_t(c)], starts[size_t(nextC)]), nextG - g);
        c = nextC, g = nextG;
    }
    return clusters;
}

// The bars run from the first glyph's x to the farthest right edge of any glyph (position plus
// advance), at the first glyph's base line.
void addBars(const QGlyphRun& run, PdfTextRun& out) {
    if (!run.underline() && !run.strikeOut() && !run.overline()) return;
    if (out.positions.empty()) return;
    const QRawFont font = run.rawFont();
    const double left = out.positions.front().x();
    double right = left;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(run.glyphIndexes());
    for (size_t i = 0; i < out.positions.size() && i < size_t(advances.size()); ++i)
        right = std::max(right, out.positions[i].x() + advances[qsizetype(i)].x());
    const double baseline = out.positions.front().y();
    // A face that reports no line thickness still gets bars 0.5 units thick.
    const double thickness = std::max(font.lineThickness(), 0.5);
    const auto bar = [&](double centre) {
        out.bars.emplace_back(QPointF(left, centre - thickness / 2), QPointF(right, centre + thickness / 2));
    };
    // The underline lies at the face's underline position below the base line, the strike-out a
    // third of the ascent above it, and the overline a full ascent above it.
    if (run.underline()) bar(baseline + font.underlinePosition());
    if (run.strikeOut()) bar(baseline - font.ascent() / 3.0);
    if (run.overline()) bar(baseline - font.ascent());
}

PdfTextRun runOf(const QGlyphRun& run, const QString& text) {
    PdfTextRun out;
    out.font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    out.glyphs.assign(glyphs.begin(), glyphs.end());
    out.positions.assign(positions.begin(), positions.end());
    // Cut or padded to the glyph count, so positions[i] always belongs to glyphs[i].
    out.positions.resize(out.glyphs.size());
    out.utf8 = text.toStdString();
    out.clusters = clustersOf(out.font, text, out.glyphs, out.mappedOneToOne);
    int bytes = 0;
    for (const auto& cluster : out.clusters) bytes += cluster.first;
    // Clusters whose bytes do not add up to the UTF-8 text are replaced by one cluster tying all
    // bytes to all glyphs.
    if (bytes != int(out.utf8.size())) {
        out.clusters = {{int(out.utf8.size()), int(out.glyphs.size())}};
        out.mappedOneToOne = false;
    }
    if (out.mappedOneToOne) {
        out.utf8 = {};
        out.clusters = {};
    }
    addBars(run, out);
    return out;
}

}  // namespace

PdfTextRuns pdfTextRuns(const QString& text, int start, const GlyphRunsOf& runsOf) {
    PdfTextRuns out;
    const QList<QGlyphRun> runs = runsOf(start, int(text.size()));
    // With at most one run, no face boundary exists and the whole text goes to its run.
    if (runs.size() <= 1) {
        for (const QGlyphRun& run : runs) out.push_back(runOf(run, text));
        return out;
    }
    // Several faces (a fallback face for characters the first lacks): the characters each face drew.
    qsizetype from = 0;
    // Asks runsOf for one character at a time to find stretches drawn in one face (an empty answer
    // counts as the default QRawFont), so the cost is one layout query per character.
    while (from < text.size()) {
        const auto lengthAt = [&](qsizetype at) { return text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1; };
        const auto faceAt = [&](qsizetype at) {
            const QList<QGlyphRun> one = runsOf(start + int(at), lengthAt(at));
            return one.isEmpty() ? QRawFont() : one.front().rawFont();
        };
        const QRawFont face = faceAt(from);
        qsizetype to = from + lengthAt(from);
        while (to < text.size() && faceAt(to) == face) to += lengthAt(to);
        const QString part = text.mid(from, to - from);
        const QList<QGlyphRun> partRuns = runsOf(start + int(from), int(to - from));
        // Only a stretch's first run receives its characters. A later run gets an empty text, and
        // so one cluster of 0 bytes covering all its glyphs.
        for (qsizetype i = 0; i < partRuns.size(); ++i) out.push_back(runOf(partRuns[i], i == 0 ? part : QString()));
        from = to;
    }
    return out;
}

PdfTextRuns pdfTextRuns(const QString& text, const QFont& font) {
    // No wrapping and a single line, so the whole text stays on one line however long it is; a
    // line that fails to be created gives no runs.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return {};
    PdfTextRuns runs = pdfTextRuns(text, 0, [&](int from, int length) { return layout.glyphRuns(from, length); });
    // QTextLayout places glyphs on a base line one ascent below the line's top; subtracting the
    // ascent from glyphs and bars puts the base line at y 0.
    const double ascent = line.ascent();
    for (PdfTextRun& run : runs) {
        for (QPointF& p : run.positions) p.ry() -= ascent;
        for (QRectF& bar : run.bars) bar.translate(0, -ascent);
    }
    return runs;
}

}  // namespace reportengine
