/*
 * Draws a prepared page's primitives in list order onto any painter, so later primitives cover
 * earlier ones. Texts go through paintText, which keeps the current font and pen in a TextState to
 * skip repeated changes. When a ShapedTexts is given, paintText also defers drawing the lines into
 * it. Every step that draws something else or changes the pen first flushes the gathered texts, so
 * the stacking order stays as listed. The painter's state is saved before the page and restored
 * after it.
 */
#include "reportengine/PagePainter.h"

#include "reportengine/ReportTemplate.h"
#include "reportengine/RichText.h"

namespace reportengine {

namespace {

QPen penFor(const Primitive& p) {
    QPen pen(p.stroke, p.strokeWidth, p.strokeStyle);
    // Flat caps make frame lines end exactly at the rect's corners instead of running past them.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintFrame(QPainter& painter, const Primitive& p) {
    if (p.frameSides == 0) return;
    painter.setPen(penFor(p));
    painter.setBrush(Qt::NoBrush);
    const QRectF& r = p.rect;
    // When all four sides are set, one rect is drawn so the corners join cleanly.
    if (p.frameSides == (Frame::Left | Frame::Right | Frame::Top | Frame::Bottom)) {
        painter.drawRect(r);
        return;
    }
    if (p.frameSides & Frame::Left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (p.frameSides & Frame::Right) painter.drawLine(r.topRight(), r.bottomRight());
    if (p.frameSides & Frame::Top) painter.drawLine(r.topLeft(), r.topRight());
    if (p.frameSides & Frame::Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// Changing the painter's font or pen costs a state change in every output; most texts of a page
// share both, so they are only set when they differ.
struct TextState {
    QFont font;
    QColor color;
    bool valid = false;
};

// Texts drawn through `shaped` are gathered and drawn together before anything else is drawn or
// the pen changes.
void drawGathered(QPainter& painter, ShapedTexts* shaped) {
    if (shaped) shaped->drawGathered(painter);
}

void paintText(QPainter& painter, const Primitive& p, TextState& state, ShapedTexts* shaped) {
    if (p.fill.isValid()) {
        drawGathered(painter, shaped);
        painter.fillRect(p.rect, p.fill);
    }
    // After rich text is drawn, the painter's font and pen are no longer the cached ones, so the
    // state is marked invalid.
    if (!p.tagged->text.isEmpty()) {
        drawGathered(painter, shaped);
        paintRichText(painter, p);
        state.valid = false;
    }
    if (!p.lines.empty()) {
        // isCopyOf compares shared font data, which is cheap; a font equal in value but built
        // separately is simply set again.
        if (!state.valid || !p.font.isCopyOf(state.font)) {
            painter.setFont(p.font);
            state.font = p.font;
        }
        // The pen is reset only when its colour differs or it is not a solid zero-width pen.
        // Gathered texts are flushed first because they must be drawn before the pen changes. A
        // font change needs no flush, because each gathered line carries its own font.
        if (!state.valid || painter.pen().color() != p.textColor || painter.pen().style() != Qt::SolidLine ||
            painter.pen().widthF() != 0.0) {
            drawGathered(painter, shaped);
            painter.setPen(QPen(p.textColor, 0.0));
        }
        state.valid = true;
        for (const auto& line : p.lines) {
            if (shaped)
                shaped->gather(painter, line.origin, line.text, p.font);
            else
                painter.drawText(line.origin, line.text);
        }
    }
    // The frame is drawn after the text so borders lie over the letters, and its pen invalidates
    // the text state.
    if (p.frameSides != 0) {
        drawGathered(painter, shaped);
        paintFrame(painter, p);
        state.valid = false;
    }
}

void paintShape(QPainter& painter, const Primitive& p) {
    painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
    painter.setPen(p.strokeWidth > 0 ? penFor(p) : QPen(Qt::NoPen));
    switch (p.kind) {
        case Primitive::Kind::Rect: painter.drawRect(p.rect); break;
        case Primitive::Kind::RoundRect: painter.drawRoundedRect(p.rect, p.radius, p.radius); break;
        case Primitive::Kind::Ellipse: painter.drawEllipse(p.rect); break;
        default: break;
    }
}

}  // namespace

void paintPage(QPainter& painter, const PreparedPage& page, ShapedTexts* shaped) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    TextState state;
    for (const auto& p : page.primitives) {
        // Any non-text primitive first flushes the gathered texts so they stay beneath it, and its
        // pen or brush changes invalidate the cached text state.
        if (p.kind != Primitive::Kind::Text) {
            drawGathered(painter, shaped);
            state.valid = false;
        }
        switch (p.kind) {
            case Primitive::Kind::Text: paintText(painter, p, state, shaped); break;
            case Primitive::Kind::Line:
                painter.setPen(penFor(p));
                painter.drawLine(p.rect.topLeft(), p.rect.bottomRight());
                break;
            case Primitive::Kind::Rect:
            case Primitive::Kind::RoundRect:
            case Primitive::Kind::Ellipse: paintShape(painter, p); break;
            case Primitive::Kind::Image:
                // Null images are skipped, and drawImage scales the image to fill its rect.
                if (!p.image->isNull()) painter.drawImage(p.rect, *p.image);
                break;
        }
    }
    // A final flush draws any texts still gathered before the painter's state is restored.
    drawGathered(painter, shaped);
    painter.restore();
}

// The scale is dpi over units per inch; at 96 per inch, a 300 dpi printer gives 3.125.
void scaleToUnits(QPainter& painter, double deviceDpi) {
    const double s = deviceDpi / kUnitsPerInch;
    painter.scale(s, s);
}

}  // namespace reportengine
