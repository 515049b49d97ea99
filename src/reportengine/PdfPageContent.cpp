/*
 * Turns one prepared page's primitives into the operators of a PDF content stream, in list order,
 * so later primitives paint over earlier ones. The page is wrapped in q…Q with a matrix that
 * scales layout units to points and flips y downwards, so coordinates are written as the layout
 * has them. Members remember the open text object, font, size, colours, pen width and dash so
 * unchanged settings are not repeated; of resets them for each page. Any translucent colour,
 * tagged text or text that cannot be encoded makes of return nothing for the whole page.
 */
#include "reportengine/PdfPageContent.h"

#include <QGlyphRun>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "reportengine/ReportTemplate.h"
#include "reportengine/ShapedTexts.h"

namespace reportengine {

namespace {

// 96 layout units make 72 points, so a page 1123 units high is 842.25 points.
constexpr double kPointsPerUnit = 72.0 / 96.0;
// How far a Bézier curve's control points lie along the tangents for a quarter circle.
constexpr double kKappa = 0.5522847498;
// Glyph placements closer than this to the layout's (in thousandths of the font size, a few
// hundredths of a pixel on screen) are left to the font's widths.
constexpr double kLeastCorrection = 2.0;

void appendNumber(QByteArray& out, double value, int decimals = 2) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    if (decimals > 0) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';
        return;
    }
    out.append(buffer, end - buffer);
}

// The glyph index as four upper-case hex digits, the two-byte code the faces use; bits above 16
// are dropped, and glyph 300 gives "012C".
void appendGlyph(QByteArray& out, quint32 glyph) {
    static const char digits[] = "0123456789ABCDEF";
    const char code[4] = {digits[(glyph >> 12) & 15], digits[(glyph >> 8) & 15], digits[(glyph >> 4) & 15],
                          digits[glyph & 15]};
    out.append(code, 4);
}

// Dashes as the painter draws them, in pen widths.
QByteArray dashArray(Qt::PenStyle style, double width) {
    std::vector<double> pattern;
    switch (style) {
        case Qt::DashLine: pattern = {4, 2}; break;
        case Qt::DotLine: pattern = {1, 2}; break;
        case Qt::DashDotLine: pattern = {4, 2, 1, 2}; break;
        case Qt::DashDotDotLine: pattern = {4, 2, 1, 2, 1, 2}; break;
        default: return "[] 0 d\n";
    }
    QByteArray out = "[";
    for (double length : pattern) {
        // Lengths scale with the pen, never below width 1: a DashLine at width 3 gives [12 6], at
        // width 0.5 [4 2].
        appendNumber(out, length * std::max(width, 1.0));
        out += ' ';
    }
    return out + "] 0 d\n";
}

// Colours that are neither opaque nor absent need the general writer's transparency.
bool translucent(const QColor& colour) { return colour.isValid() && colour.alpha() > 0 && colour.alpha() < 255; }

bool translucentParts(const Primitive& p) {
    return translucent(p.fill) || translucent(p.stroke) || (p.kind == Primitive::Kind::Text && translucent(p.textColor));
}

}  // namespace

std::optional<QByteArray> PdfPageContent::of(const PreparedPage& page) {
    m_out.clear();
    m_inText = false;
    m_font = -1;
    // Each page starts with no known state, so its first font, colours, width and dash are always
    // written.
    m_fill = m_stroke = Colour{};
    m_width = -1.0;
    m_dash = Qt::SolidLine;
    m_out += "q ";
    appendNumber(m_out, kPointsPerUnit, 4);
    m_out += " 0 0 ";
    appendNumber(m_out, -kPointsPerUnit, 4);
    m_out += " 0 ";
    // With height 1123 the matrix maps layout y 0 to 842.25 points and y 1123 to 0, putting the
    // origin at the page's top; "0 J 2 j" sets butt caps and bevel joins for the page.
    appendNumber(m_out, page.size.height() * kPointsPerUnit, 4);
    m_out += " cm 0 J 2 j\n";
    for (const Primitive& p : page.primitives) {
        // One translucent colour anywhere abandons the whole page, even after earlier primitives
        // were written.
        if (translucentParts(p)) return std::nullopt;
        switch (p.kind) {
            case Primitive::Kind::Text:
                if (!text(p)) return std::nullopt;
                break;
            case Primitive::Kind::Line:
                if (p.strokeStyle == Qt::NoPen || p.stroke.alpha() == 0) break;
                endText();
                stroke(p);
                point(p.rect.topLeft());
                m_out += " m ";
                point(p.rect.bottomRight());
                m_out += " l S\n";
                break;
            case Primitive::Kind::Rect:
            case Primitive::Kind::RoundRect:
            case Primitive::Kind::Ellipse: shape(p); break;
            case Primitive::Kind::Image: image(p); break;
        }
    }
    endText();
    m_out += "Q\n";
    return m_out;
}

bool PdfPageContent::text(const Primitive& p) {
    // The background is filled first, outside any text object, so the glyphs paint over it.
    if (p.fill.isValid() && p.fill.alpha() > 0) {
        endText();
        fillColour(p.fill);
        rectangle(p.rect);
        m_out += " re f\n";
    }
    if (!p.tagged->text.isEmpty()) return false;
    for (const TextLine& line : p.lines)
        if (!textLine(line, p.font, p.textColor)) return false;
    // The frame comes after the text, so it lies on top.
    if (p.frameSides != 0) frame(p);
    return true;
}

bool PdfPageContent::textLine(const TextLine& line, const QFont& font, const QColor& colour) {
    // encode is passed to m_encoded to produce the encoding of a text and font; a null result ends
    // the page.
    const Encoded* encoded =
        m_encoded.find(line.text, font, [this](const QString& t, const QFont& f) { return encode(t, f); });
    if (!encoded) return false;
    for (const Piece& piece : encoded->pieces) {
        if (!m_inText) {
            m_out += "BT\n";
            m_inText = true;
        }
        // Tf only when the face number or size differs from the last one set, which carries across
        // lines and primitives.
        if (piece.font != m_font || piece.size != m_size) {
            m_out += "/F" + QByteArray::number(piece.font) + ' ';
            appendNumber(m_out, piece.size, 4);
            m_out += " Tf\n";
            m_font = piece.font;
            m_size = piece.size;
        }
        fillColour(colour);
        // d = -1 flips y back so glyphs stand upright under the page's flipped matrix; the piece
        // starts at the line origin plus its offset.
        m_out += "1 0 0 -1 ";
        point(line.origin + piece.offset);
        m_out += " Tm ";
        m_out += piece.glyphs;
        m_out += " TJ\n";
    }
    if (!encoded->bars.empty()) {
        endText();
        fillColour(colour);
        for (const QRectF& bar : encoded->bars) {
            rectangle(bar.translated(line.origin));
            m_out += " re f\n";
        }
    }
    return true;
}

// The glyphs of a text as the layout shapes them; where the layout moves a glyph away from
// where the font's widths would put it (kerning), the TJ array says by how much.
std::optional<PdfPageContent::Encoded> PdfPageContent::encode(const QString& text, const QFont& font) {
    const QList<QGlyphRun> runs = ShapedTexts::shape(text, font);
    Encoded encoded;
    std::vector<Piece>& pieces = encoded.pieces;
    for (const QGlyphRun& run : runs) {
        const int number = m_resources.fontOf(run.rawFont());
        if (number < 0) return std::nullopt;
        PdfFontFace& face = m_resources.face(number);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // With one run, every character maps through this face; with several runs, each face
        // learns only the characters it maps to its own glyphs.
        if (runs.size() == 1)
            face.learnMeanings(text, glyphs);
        else
            face.learnCharacters(text, glyphs);
        const double size = run.rawFont().pixelSize();
        if (size <= 0.0) return std::nullopt;
        // Where the viewer puts the next glyph: it follows the widths, so the glyphs drift from the
        // layout's positions by their rounding until a correction is worth writing.
        double viewerX = 0.0;
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPointF at = positions[i];
            // A new piece, with its own Tm, starts each run and wherever the baseline moves by
            // more than 0.001, after closing the previous piece's hex string and array; i == 0 is
            // tested first, so pieces.back() is never read on an empty list.
            if (i == 0 || std::abs(at.y() - pieces.back().offset.y()) > 1e-3) {
                if (!pieces.empty() && !pieces.back().glyphs.endsWith(']')) pieces.back().glyphs += ">]";
                pieces.push_back(Piece{number, size, at, "[<"});
                viewerX = at.x();
            } else {
                // TJ numbers are subtracted from the position in thousandths of the size: if the
                // viewer would stand at 10.3 but the layout puts the glyph at 10.0 at size 12, the
                // adjustment is 0.3·1000/12 = 25, moving it back 0.3 units.
                const double adjustment = (viewerX - at.x()) * 1000.0 / size;
                if (std::abs(adjustment) >= kLeastCorrection) {
                    pieces.back().glyphs += '>';
                    appendNumber(pieces.back().glyphs, adjustment, 1);
                    pieces.back().glyphs += '<';
                    viewerX = at.x();
                }
            }
            appendGlyph(pieces.back().glyphs, glyphs[i]);
            face.use(glyphs[i]);
            // The viewer advances by the font's width: 500 thousandths at size 12 moves 6 units.
            viewerX += face.advance(glyphs[i]) * size / 1000.0;
        }
        if (!pieces.empty() && !pieces.back().glyphs.endsWith(']')) pieces.back().glyphs += ">]";
        // Decoration bars run from the first glyph to where the viewer ends after the last glyph,
        // on the first glyph's baseline.
        if (!glyphs.isEmpty() && glyphs.size() == positions.size())
            addBars(run, positions.first().x(), viewerX, positions.first().y(), encoded.bars);
    }
    return encoded;
}

// The lines the painter draws through a decorated font's glyphs, as bars as thick as the font says.
void PdfPageContent::addBars(const QGlyphRun& run, double left, double right, double baseline,
                             std::vector<QRectF>& bars) {
    const QRawFont font = run.rawFont();
    const double thickness = std::max(font.lineThickness(), 0.5);
    const auto bar = [&](double centre) {
        bars.emplace_back(QPointF(left, centre - thickness / 2), QPointF(right, centre + thickness / 2));
    };
    // y grows downwards, so underlinePosition is added below the baseline, while strike-out (a
    // third of the ascent) and overline (the full ascent) are subtracted to lie above it.
    if (run.underline()) bar(baseline + font.underlinePosition());
    if (run.strikeOut()) bar(baseline - font.ascent() / 3.0);
    if (run.overline()) bar(baseline - font.ascent());
}

void PdfPageContent::shape(const Primitive& p) {
    const bool fill = p.fill.isValid() && p.fill.alpha() > 0;
    const bool pen = p.strokeWidth > 0 && p.strokeStyle != Qt::NoPen && p.stroke.alpha() > 0;
    if (!fill && !pen) return;
    endText();
    if (fill) fillColour(p.fill);
    if (pen) stroke(p);
    const QRectF& r = p.rect;
    if (p.kind == Primitive::Kind::Rect) {
        rectangle(r);
        m_out += " re";
    } else {
        // A rounded rectangle's corners, or an ellipse as four rounded corners of half its size.
        const double rx = p.kind == Primitive::Kind::Ellipse ? r.width() / 2 : std::min(p.radius, r.width() / 2);
        const double ry = p.kind == Primitive::Kind::Ellipse ? r.height() / 2 : std::min(p.radius, r.height() / 2);
        // A radius of 10 puts each curve's control points 5.52 along the tangents from the
        // corner's ends.
        const double kx = rx * kKappa, ky = ry * kKappa;
        const auto move = [this](double x, double y) { point({x, y}), m_out += " m\n"; };
        const auto line = [this](double x, double y) { point({x, y}), m_out += " l\n"; };
        const auto curve = [this](double x1, double y1, double x2, double y2, double x, double y) {
            point({x1, y1});
            m_out += ' ';
            point({x2, y2});
            m_out += ' ';
            point({x, y});
            m_out += " c\n";
        };
        // The path starts just after the top-left corner and runs clockwise on the page: top edge,
        // top-right corner, right edge, and so on, closed with h.
        move(r.left() + rx, r.top());
        line(r.right() - rx, r.top());
        curve(r.right() - rx + kx, r.top(), r.right(), r.top() + ry - ky, r.right(), r.top() + ry);
        line(r.right(), r.bottom() - ry);
        curve(r.right(), r.bottom() - ry + ky, r.right() - rx + kx, r.bottom(), r.right() - rx, r.bottom());
        line(r.left() + rx, r.bottom());
        curve(r.left() + rx - kx, r.bottom(), r.left(), r.bottom() - ry + ky, r.left(), r.bottom() - ry);
        line(r.left(), r.top() + ry);
        curve(r.left(), r.top() + ry - ky, r.left() + rx - kx, r.top(), r.left() + rx, r.top());
        m_out += 'h';
    }
    // B fills and strokes the same path with the nonzero rule; f only fills, S only strokes.
    m_out += fill && pen ? " B\n" : fill ? " f\n" : " S\n";
}

void PdfPageContent::frame(const Primitive& p) {
    if (p.strokeStyle == Qt::NoPen || p.stroke.alpha() == 0) return;
    endText();
    stroke(p);
    const QRectF& r = p.rect;
    // With all four sides the frame is one rectangle; otherwise each side is its own subpath,
    // stroked by a single S, so the corners between sides are not joined.
    if (p.frameSides == (Frame::Left | Frame::Right | Frame::Top | Frame::Bottom)) {
        rectangle(r);
        m_out += " re S\n";
        return;
    }
    const auto side = [this](const QPointF& from, const QPointF& to) {
        point(from);
        m_out += " m ";
        point(to);
        m_out += " l\n";
    };
    if (p.frameSides & Frame::Left) side(r.topLeft(), r.bottomLeft());
    if (p.frameSides & Frame::Right) side(r.topRight(), r.bottomRight());
    if (p.frameSides & Frame::Top) side(r.topLeft(), r.topRight());
    if (p.frameSides & Frame::Bottom) side(r.bottomLeft(), r.bottomRight());
    m_out += "S\n";
}

void PdfPageContent::image(const Primitive& p) {
    if (p.image->isNull()) return;
    endText();
    const int number = m_resources.imageOf(*p.image);
    const QRectF& r = p.rect;
    m_out += "q ";
    appendNumber(m_out, r.width(), 4);
    m_out += " 0 0 ";
    appendNumber(m_out, -r.height(), 4);
    m_out += ' ';
    // The image fills the unit square, and negative height from the bottom-left corner puts its
    // top at the rect's top: a 100×50 rect at (10, 20) maps from corner (10, 70) up to 20.
    point(r.bottomLeft());
    m_out += " cm /I" + QByteArray::number(number) + " Do Q\n";
}

void PdfPageContent::stroke(const Primitive& p) {
    strokeColour(p.stroke);
    if (p.strokeWidth != m_width) {
        appendNumber(m_out, p.strokeWidth, 3);
        m_out += " w\n";
    }
    // Dash lengths depend on the width, so a dashed pen's dash is rewritten when its width
    // changes, not only when its style does.
    if (p.strokeStyle != m_dash || (p.strokeStyle != Qt::SolidLine && p.strokeWidth != m_width))
        m_out += dashArray(p.strokeStyle, p.strokeWidth);
    m_width = p.strokeWidth;
    m_dash = p.strokeStyle;
}

void PdfPageContent::endText() {
    if (!m_inText) return;
    m_out += "ET\n";
    m_inText = false;
}

void PdfPageContent::fillColour(const QColor& colour) { setColour(colour, m_fill, " rg\n"); }

void PdfPageContent::strokeColour(const QColor& colour) { setColour(colour, m_stroke, " RG\n"); }

void PdfPageContent::setColour(const QColor& colour, Colour& current, const char* op) {
    // rgb() drops alpha, which of has already ruled out for partly transparent colours; an
    // unchanged colour is skipped, and orange (255, 128, 0) writes "1 0.502 0".
    const QRgb rgb = colour.rgb();
    if (current.set && rgb == current.rgb) return;
    number(qRed(rgb) / 255.0);
    m_out += ' ';
    number(qGreen(rgb) / 255.0);
    m_out += ' ';
    number(qBlue(rgb) / 255.0);
    m_out += op;
    current = Colour{rgb, true};
}

void PdfPageContent::number(double value) { appendNumber(m_out, value, 3); }

void PdfPageContent::point(const QPointF& at) {
    appendNumber(m_out, at.x());
    m_out += ' ';
    appendNumber(m_out, at.y());
}

// re takes a corner and a size; under the flipped matrix a positive height runs down the page from
// the top-left.
void PdfPageContent::rectangle(const QRectF& r) {
    point(r.topLeft());
    m_out += ' ';
    appendNumber(m_out, r.width());
    m_out += ' ';
    appendNumber(m_out, r.height());
}

}  // namespace reportengine
