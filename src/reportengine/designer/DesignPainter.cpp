/*
 * Paints the report designer's page with QPainter in page units: white paper, the margin outline,
 * then each band in bandOrder with its caption strip, optional dot grid, dashed outline and
 * objects, and last the selection grips on top. paintObject sends each object kind to its own
 * painter, and kinds without one show as a hatched box with their class name. Text lines come from
 * TextLayout and are kept in a static cache keyed by everything that affects breaking, so only
 * changed texts are broken again. forgetPlacedTexts empties that cache. Pens that must stay one
 * device pixel wide use 1/scale.
 */
#include "reportengine/designer/DesignPainter.h"

#include "reportengine/TextLayout.h"

#include <QHash>
#include <QSet>
#include <QPolygonF>
#include <algorithm>

namespace reportengine::designer {

namespace {

const QColor kCaptionFill(0xDD, 0xE6, 0xF2);
const QColor kCaptionSelected(0x9C, 0xB9, 0xE0);
const QColor kBandLine(0xA0, 0xA8, 0xB8);
const QColor kGridDot(0xC8, 0xCC, 0xD4);
const QColor kSelection(0x1E, 0x5A, 0xC8);

// Draws only the sides set in the sides mask, each as a separate line, so a two-sided frame is not
// a closed rectangle. Flat caps keep the lines from running past the corners.
void paintFrame(QPainter& painter, const QRectF& r, const Frame& f) {
    if (f.sides == 0) return;
    QPen pen(f.color, f.width, f.style);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (f.sides & Frame::Left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (f.sides & Frame::Right) painter.drawLine(r.topRight(), r.bottomRight());
    if (f.sides & Frame::Top) painter.drawLine(r.topLeft(), r.topRight());
    if (f.sides & Frame::Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Lines break exactly where the report will break them. Breaking measures every word, so the lines
// of a text are kept until its text, font or box changes; most redraws change one object or none.
struct PlacedText {
    TextLines lines;  // relative to the box's top-left corner
};

// A function-local static, so the cache shared by placedLines and forgetPlacedTexts is created on
// first use.
QHash<QString, PlacedText>& placedTexts() {
    static QHash<QString, PlacedText> cache;
    return cache;
}

// Returns the text's lines positioned in r. The key joins text, font key, box size, alignments,
// wrap, gaps and line spacing with a separator character, but not the position. A box of unchanged
// size moved from (10, 20) to (50, 20) therefore hits the same entry, and each origin is shifted
// by 40.
TextLines placedLines(const ReportObject& o, const QRectF& r) {
    static TextLayout layout;
    QHash<QString, PlacedText>& cache = placedTexts();
    const QString text = o.effectiveText();
    const QString key = text + QChar(0x1F) + o.font.key() + QChar(0x1F) +
                        QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(r.width())
                            .arg(r.height())
                            .arg(int(o.hAlign))
                            .arg(int(o.vAlign))
                            .arg(o.wordWrap)
                            .arg(o.gapX)
                            .arg(o.gapY)
                            .arg(o.lineSpacing);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Past 4000 entries the whole cache is dropped rather than single entries evicted, which
        // bounds memory at the cost of breaking every visible text again once.
        if (cache.size() > 4000) cache.clear();
        const QRectF box0(QPointF(0, 0), r.size());
        // The line width excludes the gap on both sides: a box 100 wide with gapX 2 breaks at 96.
        const QStringList lines = layout.breakLines(text, o.font, r.width() - 2.0 * o.gapX, o.wordWrap);
        const TextLayout::Box box{box0, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
        it = cache.insert(key, PlacedText{layout.place(lines, o.font, box, false)});
    }
    // This is a copy, so shifting the origins leaves the cached entry relative to the box.
    TextLines placed = it->lines;
    for (TextLine& line : placed) line.origin += r.topLeft();
    return placed;
}

void paintText(QPainter& painter, const QRectF& r, const ReportObject& o, double scale) {
    if (o.fill.isValid()) painter.fillRect(r, o.fill);
    if (o.frame.sides == 0) {
        // Texts without a frame still show where they are.
        painter.setPen(QPen(kBandLine, 1.0 / scale, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
    painter.setFont(o.font);
    painter.setPen(o.fontColor);
    for (const TextLine& line : placedLines(o, r)) painter.drawText(line.origin, line.text);
    paintFrame(painter, r, o.frame);
}

void paintShape(QPainter& painter, const QRectF& r, const ReportObject& o) {
    painter.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
    painter.setPen(o.frame.width > 0 ? QPen(o.frame.color, o.frame.width, o.frame.style) : QPen(Qt::NoPen));
    switch (o.shape) {
        case ShapeKind::Rectangle: painter.drawRect(r); break;
        case ShapeKind::RoundRectangle: {
            // When curve is set, the radius is curve times 4. Otherwise it is a quarter of the
            // shorter side, e.g. 10 for an 80 by 40 box.
            const double radius = o.curve > 0 ? o.curve * 4 : std::min(r.width(), r.height()) / 4;
            painter.drawRoundedRect(r, radius, radius);
            break;
        }
        case ShapeKind::Ellipse: painter.drawEllipse(r); break;
    }
}

void paintLine(QPainter& painter, const QRectF& r, const ReportObject& o, double scale) {
    // The width is raised to at least one device pixel, so hairlines don't vanish when zoomed out.
    painter.setPen(QPen(o.frame.color, std::max(o.frame.width, 1.0 / scale), o.frame.style));
    // The line runs corner to corner when it is marked diagonal or when its box has both
    // dimensions. A zero-width box gives a vertical line down its left edge; any other box gives a
    // horizontal line along its top.
    if (o.diagonal || (r.width() != 0 && r.height() != 0))
        painter.drawLine(r.topLeft(), r.bottomRight());
    else
        painter.drawLine(r.topLeft(), r.width() == 0 ? r.bottomLeft() : r.topRight());
}

void paintPicture(QPainter& painter, const QRectF& r, const ReportObject& o, double scale) {
    if (!o.picture.isNull()) {
        QRectF target = r;
        if (o.keepAspectRatio) {
            // Fits the picture inside r, keeping its proportions and anchored at the top-left
            // rather than centred: a 200 by 100 picture in a 50 by 50 box is drawn 50 by 25.
            QSizeF size = o.picture.size();
            size.scale(r.size(), Qt::KeepAspectRatio);
            target = QRectF(r.topLeft(), size);
        }
        painter.drawImage(target, o.picture);
    } else {
        painter.setPen(QPen(kBandLine, 1.0 / scale));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
    }
    paintFrame(painter, r, o.frame);
}

void paintCheckBox(QPainter& painter, const QRectF& r, const ReportObject& o) {
    // The box is a square on the shorter side, at r's top-left. The mark is inset by a fifth of
    // the side and drawn with a pen an eighth of the side, at least 1: side 20 gives a 12 by 12
    // mark with a 2.5 pen.
    const double side = std::min(r.width(), r.height());
    const QRectF box(r.left(), r.top(), side, side);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.setPen(QPen(o.checkColor, std::max(1.0, side / 8)));
    const QRectF mark = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
    if (o.checkIsCross) {
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
    } else {
        painter.drawPolyline(QPolygonF{QPointF(mark.left(), mark.center().y()),
                                       QPointF(mark.center().x() - side / 10, mark.bottom()), mark.topRight()});
    }
}

// Bar codes, tables and unsupported objects all get this hatched, dashed box, with the class name
// centred and wrapped in a fixed 10 pixel font.
void paintUnsupported(QPainter& painter, const QRectF& r, const ReportObject& o, double scale) {
    painter.setPen(QPen(kBandLine, 1.0 / scale, Qt::DashLine));
    painter.setBrush(QBrush(kCaptionFill, Qt::BDiagPattern));
    painter.drawRect(r);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::darkGray);
    painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, o.className());
}

void paintObject(QPainter& painter, const QRectF& r, const ReportObject& o, double scale) {
    switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo: paintText(painter, r, o, scale); break;
        case ObjectKind::Line: paintLine(painter, r, o, scale); break;
        case ObjectKind::Shape: paintShape(painter, r, o); break;
        case ObjectKind::Picture: paintPicture(painter, r, o, scale); break;
        case ObjectKind::CheckBox: paintCheckBox(painter, r, o); break;
        case ObjectKind::BarCode:
        case ObjectKind::Table:
        case ObjectKind::Unsupported: paintUnsupported(painter, r, o, scale); break;
    }
}

// An object a template places outside its band is drawn at the band's edge under this mark.
void paintOutsideMark(QPainter& painter, const QRectF& r, double scale) {
    // 12/scale is 12 device pixels at any zoom. The triangle sits at the top-right of the
    // normalized rectangle, so it stays there even for a rectangle with negative size.
    const double size = 12.0 / scale;
    const QPointF corner = r.normalized().topRight();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD0, 0x10, 0x10));
    painter.drawPolygon(QPolygonF{corner - QPointF(size, 0), corner, corner + QPointF(0, size)});
    painter.restore();
}

void paintGrid(QPainter& painter, const QRectF& area, double grid, double scale) {
    // Dots closer than 6 device pixels would grey the band over; every other one is left out.
    double step = grid;
    while (step * scale < 6) step *= 2;
    // With grid 4 at scale 1 the step doubles once, to 8. Dots start one step in and stop short of
    // the far edges, so none land on the band outline.
    QPolygonF dots;
    for (double y = area.top() + step; y < area.bottom(); y += step)
        for (double x = area.left() + step; x < area.right(); x += step) dots << QPointF(x, y);
    painter.setPen(QPen(kGridDot, 1.0 / scale));
    painter.drawPoints(dots);
}

void paintBand(QPainter& painter, const DesignDocument& doc, const Band& b, double scale, bool showGrid,
               const QRectF& visible) {
    const QRectF caption = doc.bandCaptionRect(b);
    const bool selected = doc.selectedBand() == b.name;
    painter.fillRect(caption, selected ? kCaptionSelected : kCaptionFill);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The label is the kind's caption and the band name; unsupported bands use their class name
    // instead. Data bands append their data set in parentheses, and group headers append their
    // condition in brackets.
    QString label = DesignDocument::bandCaption(b.kind) + QStringLiteral(": ") + b.name;
    if (b.kind == BandKind::Unsupported) label = b.className() + QStringLiteral(": ") + b.name;
    if (b.isData() && !b.dataSetName.isEmpty()) label += QStringLiteral(" (%1)").arg(b.dataSetName);
    if (b.kind == BandKind::GroupHeader && !b.condition.isEmpty()) label += QStringLiteral(" [%1]").arg(b.condition);
    painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, label);

    const QRectF area = doc.bandRect(b);
    if (showGrid) paintGrid(painter, area, doc.gridSize(), scale);
    painter.setPen(QPen(kBandLine, 1.0 / scale, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.save();
    // The clip is one unit wider than the band on each side, so frames and lines lying on the
    // band's edge are not cut in half; anything further out is cut off.
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    for (const auto& o : b.objects) {
        const QRectF r = doc.objectRect(b, o);
        // The rectangle is normalized for objects with negative size and padded by 2, so an object
        // whose frame or mark alone meets the visible area is still drawn.
        if (!visible.isNull() && !visible.intersects(r.normalized().adjusted(-2, -2, 2, 2))) continue;
        paintObject(painter, r, o, scale);
        if (doc.isOutside(b, o)) paintOutsideMark(painter, r, scale);
    }
    painter.restore();
}

}  // namespace

// Drops every cached line set. Without this call, entries are kept until the cache passes 4000.
void forgetPlacedTexts() { placedTexts().clear(); }

// Grips are 6 device pixels square (6/scale units), centred on the corners and edge midpoints in
// Grip order, so element int(g) is grip g. Normalizing first keeps index 0 at the visible top-left
// even for a rectangle with negative size.
std::array<QRectF, 8> gripRects(const QRectF& rect, double scale) {
    const QRectF r = rect.normalized();
    const double s = 6.0 / scale;
    auto at = [s](double x, double y) { return QRectF(x - s / 2, y - s / 2, s, s); };
    return {at(r.left(), r.top()),         at(r.center().x(), r.top()), at(r.right(), r.top()),
            at(r.right(), r.center().y()), at(r.right(), r.bottom()),   at(r.center().x(), r.bottom()),
            at(r.left(), r.bottom()),      at(r.left(), r.center().y())};
}

// Moves only the edges the grip owns; a corner grip moves two. The result isn't normalized:
// dragging the Right grip of a box spanning 0 to 40 by -60 gives right -20 and width -20. None
// returns the rectangle unchanged.
QRectF dragGrip(const QRectF& rect, Grip grip, double dx, double dy) {
    QRectF r = rect;
    switch (grip) {
        case Grip::TopLeft: r.setTopLeft(r.topLeft() + QPointF(dx, dy)); break;
        case Grip::Top: r.setTop(r.top() + dy); break;
        case Grip::TopRight: r.setTopRight(r.topRight() + QPointF(dx, dy)); break;
        case Grip::Right: r.setRight(r.right() + dx); break;
        case Grip::BottomRight: r.setBottomRight(r.bottomRight() + QPointF(dx, dy)); break;
        case Grip::Bottom: r.setBottom(r.bottom() + dy); break;
        case Grip::BottomLeft: r.setBottomLeft(r.bottomLeft() + QPointF(dx, dy)); break;
        case Grip::Left: r.setLeft(r.left() + dx); break;
        case Grip::None: break;
    }
    return r;
}

void paintDesign(QPainter& painter, const DesignDocument& doc, double scale, bool showGrid, const QRectF& visible) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const ReportPage& page = doc.page();
    const QRectF paper = doc.paperRect();
    // The white fill is as tall as the design rather than the paper, so bands beyond the paper's
    // height still sit on white.
    painter.fillRect(QRectF(paper.left(), paper.top(), paper.width(), doc.designHeight()), Qt::white);
    // Margins are in millimetres and converted to page units: a 210 mm paper with 10 mm side
    // margins gives a width of 190 * kUnitsPerMm.
    const QRectF margins(page.leftMargin * kUnitsPerMm, page.topMargin * kUnitsPerMm,
                         (page.paperWidth - page.leftMargin - page.rightMargin) * kUnitsPerMm,
                         (page.paperHeight - page.topMargin - page.bottomMargin) * kUnitsPerMm);
    painter.setPen(QPen(kGridDot, 1.0 / scale, Qt::DotLine));
    painter.drawRect(margins);
    for (int i : bandOrder(page)) {
        const Band& b = page.bands[i];
        if (!visible.isNull() && !visible.intersects(doc.bandRect(b).united(doc.bandCaptionRect(b)))) continue;
        paintBand(painter, doc, b, scale, showGrid, visible);
    }

    // Grips are drawn after every band and outside any band clip, so they lie on top even for
    // objects drawn beyond their band.
    painter.setBrush(kSelection);
    painter.setPen(Qt::NoPen);
    // The selection is held by object name. Any object whose name is in the set gets grips,
    // whichever band it is in.
    const QSet<QString> selected(doc.selectedObjects().cbegin(), doc.selectedObjects().cend());
    for (const Band& b : page.bands)
        for (const ReportObject& o : b.objects)
            if (selected.contains(o.name))
                for (const QRectF& grip : gripRects(doc.objectRect(b, o), scale)) painter.drawRect(grip);
    painter.restore();
}

}  // namespace reportengine::designer
