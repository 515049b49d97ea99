/*
 * Writes prepared pages into a PDF file through cairo, scaling layout units to points. addPage
 * draws each primitive in order. Text glyphs and frame or line strokes are collected into m_texts
 * and m_lines, grouped by font and colour or by pen, and drawGathered draws them in batches. That
 * happens at the end of a page, or first whenever a fill, shape, image or outline text would
 * overlap m_gatheredArea, so what lies on top is still drawn last. Pictures become cairo surfaces
 * cached by image key and destroyed with the document. The constructor throws if the file cannot
 * be created, and finish throws if writing failed.
 */
#include "reportengine/PdfDocument.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <QFile>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/RichText.h"

namespace reportengine {

namespace {

// 72 points per inch over 96 units per inch: 100 units become 75 points.
constexpr double kPointsPerUnit = 72.0 / 96.0;
// How far a Bézier curve's control points lie along the tangents for a quarter circle.
constexpr double kKappa = 0.5522847498;

ReportError cannotWrite(const QString& path) {
    return ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(path));
}

// Invalid or fully transparent colours are not drawn at all.
bool visible(const QColor& colour) { return colour.isValid() && colour.alpha() > 0; }

// Dashes as the painter draws them, in pen widths.
std::vector<double> dashesOf(Qt::PenStyle style, double width) {
    // Lengths are in pen widths, with widths below 1 counted as 1: DashLine at width 2 gives {8,
    // 4}. Other styles return an empty pattern, which means a solid line.
    std::vector<double> pattern;
    switch (style) {
        case Qt::DashLine: pattern = {4, 2}; break;
        case Qt::DotLine: pattern = {1, 2}; break;
        case Qt::DashDotLine: pattern = {4, 2, 1, 2}; break;
        case Qt::DashDotDotLine: pattern = {4, 2, 1, 2, 1, 2}; break;
        default: return {};
    }
    for (double& length : pattern) length *= std::max(width, 1.0);
    return pattern;
}

// Goes clockwise round the rectangle. Each corner is a cubic curve whose control points lie kKappa
// times the radius along the edges. With radii of half the width and half the height the path is
// an ellipse.
void roundedPath(cairo_t* cr, const QRectF& r, double rx, double ry) {
    const double kx = rx * kKappa, ky = ry * kKappa;
    cairo_move_to(cr, r.left() + rx, r.top());
    cairo_line_to(cr, r.right() - rx, r.top());
    cairo_curve_to(cr, r.right() - rx + kx, r.top(), r.right(), r.top() + ry - ky, r.right(), r.top() + ry);
    cairo_line_to(cr, r.right(), r.bottom() - ry);
    cairo_curve_to(cr, r.right(), r.bottom() - ry + ky, r.right() - rx + kx, r.bottom(), r.right() - rx, r.bottom());
    cairo_line_to(cr, r.left() + rx, r.bottom());
    cairo_curve_to(cr, r.left() + rx - kx, r.bottom(), r.left(), r.bottom() - ry + ky, r.left(), r.bottom() - ry);
    cairo_line_to(cr, r.left(), r.top() + ry);
    cairo_curve_to(cr, r.left(), r.top() + ry - ky, r.left() + rx - kx, r.top(), r.left() + rx, r.top());
    cairo_close_path(cr);
}

// In a QPainterPath a curve element is followed by its second control point and its end point, so
// a curve takes three elements and i skips two. A curve with too few elements after it is dropped.
void painterPath(cairo_t* cr, const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            cairo_move_to(cr, e.x, e.y);
        } else if (e.isLineTo()) {
            cairo_line_to(cr, e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
        }
    }
}

}  // namespace

PdfDocument::PdfDocument(const QString& path, const QString& title, const QString& creator) : m_path(path) {
    // The surface starts at this size; addPage sets the real size of each page.
    m_surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), 595, 842);
    // On failure the surface is destroyed and nulled here, so the destructor does not destroy it
    // again.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        throw cannotWrite(path);
    }
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, creator.toUtf8().constData());
    m_cr = cairo_create(m_surface);
}

PdfDocument::~PdfDocument() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
    // Picture surfaces are destroyed only here, because every page can draw them.
    for (Picture& picture : m_pictures) cairo_surface_destroy(picture.surface);
}

void PdfDocument::addPage(const PreparedPage& page) {
    // Each page takes its own size in points, set before anything is drawn on it.
    cairo_pdf_surface_set_size(m_surface, page.size.width() * kPointsPerUnit, page.size.height() * kPointsPerUnit);
    // The matrix is reset and scaled, so all coordinates after it are in layout units.
    cairo_identity_matrix(m_cr);
    cairo_scale(m_cr, kPointsPerUnit, kPointsPerUnit);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL);
    for (const Primitive& p : page.primitives) {
        switch (p.kind) {
            case Primitive::Kind::Text: text(p); break;
            case Primitive::Kind::Line: line(p); break;
            case Primitive::Kind::Rect:
            case Primitive::Kind::RoundRect:
            case Primitive::Kind::Ellipse: shape(p); break;
            case Primitive::Kind::Image: image(p); break;
        }
    }
    // What is still gathered is drawn before the page is shown; otherwise it would land on the
    // next page.
    drawGathered();
    cairo_show_page(m_cr);
}

void PdfDocument::finish() {
    // The context is destroyed first, then the surface is finished, and only after that does its
    // status tell whether the file was written.
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_finish(m_surface);
    const bool written = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (!written) throw cannotWrite(m_path);
}

void PdfDocument::text(const Primitive& p) {
    if (visible(p.fill)) {
        // Gathered glyphs and lines under the background are drawn first, so the fill covers them
        // as it was painted.
        drawGathered(p.rect);
        setColour(p.fill);
        cairo_rectangle(m_cr, p.rect.x(), p.rect.y(), p.rect.width(), p.rect.height());
        cairo_fill(m_cr);
    }
    if (!p.tagged->text.isEmpty()) richText(p);
    for (const TextLine& line : p.lines) {
        // Runs are worked out once for each text and font and taken from the cache after that.
        const PdfTextRuns* runs = m_runs.find(line.text, p.font, [](const QString& text, const QFont& font) {
            return std::optional<PdfTextRuns>(pdfTextRuns(text, font));
        });
        if (runs) textRuns(*runs, line.origin, p.textColor);
    }
    // The text's box joins the gathered area, so a later fill over it draws these glyphs first.
    m_gatheredArea |= p.rect;
    if (p.frameSides != 0) frame(p);
}

// Lays out the formatted text in a QTextDocument. Each fragment is drawn in every line it spans,
// in its own foreground colour or, without one, the primitive's text colour.
void PdfDocument::richText(const Primitive& p) {
    QTextDocument document;
    layoutRichText(document, p);
    document.size();  // lays the blocks out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF origin = p.tagged->origin + layout->position();
        const auto runsOf = [layout](int from, int length) { return layout->glyphRuns(from, length); };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QBrush brush = fragment.charFormat().foreground();
            const QColor colour = brush.style() == Qt::NoBrush ? p.textColor : brush.color();
            // Positions are made relative to the block. Example: block at 40, fragment at 45 of
            // length 10 gives 5..15; for a line covering 0..12, the part 5..12 is drawn.
            const int start = fragment.position() - block.position(), end = start + fragment.length();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int from = std::max(start, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (to > from) textRuns(pdfTextRuns(block.text().mid(from, to - from), from, runsOf), origin, colour);
            }
        }
    }
}

// Adds the runs' glyphs to the group for their scaled font, colour and text flag, as flat triples
// of glyph, x and y. Runs whose face has no cairo font are drawn at once as outlines.
void PdfDocument::textRuns(const PdfTextRuns& runs, const QPointF& origin, const QColor& colour) {
    if (!visible(colour)) return;
    for (const PdfTextRun& run : runs) {
        if (run.glyphs.empty()) continue;
        cairo_scaled_font_t* font = m_faces.scaledFont(run.font, kPointsPerUnit);
        if (!font) {
            outlines(run, origin, colour);
            continue;
        }
        const QRgb rgba = colour.rgba();
        // Runs whose glyphs map one-to-one carry no text; the others carry UTF-8 and clusters, so
        // the viewer still knows their characters.
        const bool withText = !run.mappedOneToOne;
        auto it = std::find_if(m_texts.begin(), m_texts.end(), [&](const GatheredText& g) {
            return g.font == font && g.colour == rgba && g.withText == withText;
        });
        if (it == m_texts.end()) it = m_texts.insert(m_texts.end(), GatheredText{font, rgba, withText, {}, {}, {}, {}});
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            it->glyphs.push_back(double(run.glyphs[i]));
            it->glyphs.push_back(origin.x() + run.positions[i].x());
            it->glyphs.push_back(origin.y() + run.positions[i].y());
        }
        if (withText) {
            it->utf8 += run.utf8;
            for (const auto& [bytes, glyphs] : run.clusters) {
                it->clusters.push_back(bytes);
                it->clusters.push_back(glyphs);
            }
        }
        // Bars are moved to page position and filled in the text colour along with the glyphs.
        for (const QRectF& bar : run.bars) it->bars.push_back(bar.translated(origin));
    }
}

// A face whose file is not found is drawn as the outlines of its glyphs.
void PdfDocument::outlines(const PdfTextRun& run, const QPointF& origin, const QColor& colour) {
    // Drawn at once, so gathered drawing is flushed first to keep the order; every glyph path and
    // bar goes into one fill.
    drawGathered();
    setColour(colour);
    for (size_t i = 0; i < run.glyphs.size(); ++i)
        painterPath(m_cr, run.font.pathForGlyph(run.glyphs[i]).translated(origin + run.positions[i]));
    for (const QRectF& bar : run.bars) {
        const QRectF r = bar.translated(origin);
        cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    }
    cairo_fill(m_cr);
}

// Finds or adds the group for this pen's colour, width and style. The gathered area grows by the
// pen width on every side, so strokes near a later fill are flushed before it.
PdfDocument::GatheredLines& PdfDocument::linesOf(const Primitive& p) {
    const QRgb rgba = p.stroke.rgba();
    auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const GatheredLines& g) {
        return g.colour == rgba && g.width == p.strokeWidth && g.style == p.strokeStyle;
    });
    if (it == m_lines.end()) it = m_lines.insert(m_lines.end(), GatheredLines{rgba, p.strokeWidth, p.strokeStyle, {}, {}});
    m_gatheredArea |= p.rect.adjusted(-p.strokeWidth, -p.strokeWidth, p.strokeWidth, p.strokeWidth);
    return *it;
}

void PdfDocument::frame(const Primitive& p) {
    if (p.strokeStyle == Qt::NoPen || !visible(p.stroke)) return;
    GatheredLines& lines = linesOf(p);
    const QRectF& r = p.rect;
    // A full frame is one closed rectangle, so its corners join; partial frames are separate
    // segments.
    if (p.frameSides == (Frame::Left | Frame::Right | Frame::Top | Frame::Bottom)) {
        lines.boxes.push_back(r);
        return;
    }
    if (p.frameSides & Frame::Left) lines.lines.emplace_back(r.topLeft(), r.bottomLeft());
    if (p.frameSides & Frame::Right) lines.lines.emplace_back(r.topRight(), r.bottomRight());
    if (p.frameSides & Frame::Top) lines.lines.emplace_back(r.topLeft(), r.topRight());
    if (p.frameSides & Frame::Bottom) lines.lines.emplace_back(r.bottomLeft(), r.bottomRight());
}

void PdfDocument::line(const Primitive& p) {
    if (p.strokeStyle == Qt::NoPen || !visible(p.stroke)) return;
    // The line runs from the rectangle's top-left corner to its bottom-right corner, so a
    // rectangle with a negative height gives a rising line.
    linesOf(p).lines.emplace_back(p.rect.topLeft(), p.rect.bottomRight());
}

void PdfDocument::shape(const Primitive& p) {
    const bool fill = visible(p.fill);
    const bool pen = p.strokeWidth > 0 && p.strokeStyle != Qt::NoPen && visible(p.stroke);
    if (!fill && !pen) return;
    // Gathered drawing under the stroke-widened bounds is drawn first, since the shape is drawn at
    // once.
    drawGathered(p.rect.adjusted(-p.strokeWidth, -p.strokeWidth, p.strokeWidth, p.strokeWidth));
    const QRectF& r = p.rect;
    if (p.kind == Primitive::Kind::Rect) {
        cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    } else {
        const bool ellipse = p.kind == Primitive::Kind::Ellipse;
        // Radii are held to half the size: a 40 by 20 box with radius 15 uses 15 across and 10
        // down.
        roundedPath(m_cr, r, ellipse ? r.width() / 2 : std::min(p.radius, r.width() / 2),
                    ellipse ? r.height() / 2 : std::min(p.radius, r.height() / 2));
    }
    if (fill) {
        setColour(p.fill);
        // With a pen, the fill keeps the path so that the stroke can follow the same outline.
        if (pen)
            cairo_fill_preserve(m_cr);
        else
            cairo_fill(m_cr);
    }
    if (pen) {
        setPen(p.stroke.rgba(), p.strokeWidth, p.strokeStyle);
        cairo_stroke(m_cr);
    }
}

void PdfDocument::image(const Primitive& p) {
    // Null images and empty boxes are skipped, which keeps both scale factors finite.
    if (p.image->isNull() || p.rect.isEmpty()) return;
    drawGathered(p.rect);
    const QImage& image = *p.image;
    cairo_save(m_cr);
    cairo_translate(m_cr, p.rect.x(), p.rect.y());
    // The picture's pixels are scaled into the box: a 200-pixel-wide image in a 100-unit box
    // scales by 0.5.
    cairo_scale(m_cr, p.rect.width() / image.width(), p.rect.height() / image.height());
    cairo_set_source_surface(m_cr, pictureOf(image), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

// A picture drawn again is the same surface, so the file stores it once.
cairo_surface_t* PdfDocument::pictureOf(const QImage& image) {
    // Images with the same cache key share one surface.
    auto it = m_pictures.find(image.cacheKey());
    if (it != m_pictures.end()) return it->surface;
    Picture picture;
    // Converted to cairo's premultiplied ARGB layout; the surface draws from this QImage's pixels,
    // which the stored Picture holds.
    picture.pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picture.surface = cairo_image_surface_create_for_data(picture.pixels.bits(), CAIRO_FORMAT_ARGB32, picture.pixels.width(),
                                                          picture.pixels.height(), int(picture.pixels.bytesPerLine()));
    return m_pictures.insert(image.cacheKey(), picture)->surface;
}

void PdfDocument::drawGathered(const QRectF& area) {
    // With an area that misses everything gathered nothing is drawn; a null area draws everything.
    if (!area.isNull() && !area.intersects(m_gatheredArea)) return;
    for (GatheredText& g : m_texts) {
        if (g.glyphs.empty()) continue;
        setColour(QColor::fromRgba(g.colour));
        cairo_set_scaled_font(m_cr, g.font);
        // Three doubles per glyph: glyph, x and y.
        const size_t count = g.glyphs.size() / 3;
        std::vector<cairo_glyph_t> glyphs(count);
        for (size_t i = 0; i < count; ++i)
            glyphs[i] = cairo_glyph_t{static_cast<unsigned long>(g.glyphs[3 * i]), g.glyphs[3 * i + 1], g.glyphs[3 * i + 2]};
        // Cluster pairs of byte count and glyph count tell cairo which characters each glyph
        // stands for.
        if (g.withText) {
            std::vector<cairo_text_cluster_t> clusters(g.clusters.size() / 2);
            for (size_t i = 0; i < clusters.size(); ++i)
                clusters[i] = cairo_text_cluster_t{g.clusters[2 * i], g.clusters[2 * i + 1]};
            cairo_show_text_glyphs(m_cr, g.utf8.data(), int(g.utf8.size()), glyphs.data(), int(count), clusters.data(),
                                   int(clusters.size()), cairo_text_cluster_flags_t(0));
        } else {
            cairo_show_glyphs(m_cr, glyphs.data(), int(count));
        }
        for (const QRectF& bar : g.bars) cairo_rectangle(m_cr, bar.x(), bar.y(), bar.width(), bar.height());
        // Bars are filled after the glyphs, in the same colour.
        if (!g.bars.empty()) cairo_fill(m_cr);
        g.glyphs.clear();
        g.utf8.clear();
        g.clusters.clear();
        g.bars.clear();
    }
    // Each pen's lines and boxes build one path and are stroked once.
    for (GatheredLines& g : m_lines) {
        if (g.lines.empty() && g.boxes.empty()) continue;
        for (const QLineF& l : g.lines) {
            cairo_move_to(m_cr, l.x1(), l.y1());
            cairo_line_to(m_cr, l.x2(), l.y2());
        }
        for (const QRectF& r : g.boxes) cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
        setPen(g.colour, g.width, g.style);
        cairo_stroke(m_cr);
        g.lines.clear();
        g.boxes.clear();
    }
    // Everything has been drawn, so no area is gathered any more.
    m_gatheredArea = QRectF();
}

void PdfDocument::setColour(const QColor& colour) {
    cairo_set_source_rgba(m_cr, colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
}

void PdfDocument::setPen(QRgb colour, double width, Qt::PenStyle style) {
    setColour(QColor::fromRgba(colour));
    cairo_set_line_width(m_cr, width);
    const std::vector<double> dashes = dashesOf(style, width);
    // An empty pattern turns dashing off.
    cairo_set_dash(m_cr, dashes.data(), int(dashes.size()), 0);
}

}  // namespace reportengine
