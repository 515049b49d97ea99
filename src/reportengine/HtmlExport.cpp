/*
 * Writes a prepared report as a single HTML file that needs no other files. Each page becomes an
 * absolutely positioned white box. Inside it, an SVG layer first holds lines, shapes, fills and
 * text frames. After it come positioned divs for text lines and img tags carrying the image as
 * embedded PNG data, so text and images sit above the vector layer. Text is placed from its
 * baseline origin, so each line's top is raised by the font's ascent, which is cached per font.
 * The whole document is built in memory and written at the end, and a failure to open or write
 * throws ReportError.
 */
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>

#include "reportengine/Exporters.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

namespace reportengine {

namespace {

// Two decimals keep positions below a pixel without long float text; for example, 3.14159 gives
// "3.14px".
QString px(double v) { return QString::number(v, 'f', 2) + QLatin1String("px"); }
QString num(double v) { return QString::number(v, 'f', 2); }

// HexRgb drops the alpha channel, so a half-transparent red is written as fully opaque "#ff0000".
QString cssColor(const QColor& c) { return c.name(QColor::HexRgb); }

// Only dash and dot styles map to a dasharray; every other pen style falls to the default and
// draws solid in the HTML.
QString penDash(const Primitive& p) {
    switch (p.strokeStyle) {
        case Qt::DashLine: return QStringLiteral(" stroke-dasharray=\"6,3\"");
        case Qt::DotLine: return QStringLiteral(" stroke-dasharray=\"1,2\"");
        default: return {};
    }
}

// Starts with a space so the attributes can be appended directly inside an element tag.
QString stroke(const Primitive& p) {
    return QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"%3")
        .arg(cssColor(p.stroke), num(p.strokeWidth), penDash(p));
}

QString svgLine(const Primitive& p, QPointF a, QPointF b) {
    return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>")
        .arg(num(a.x()), num(a.y()), num(b.x()), num(b.y()), stroke(p));
}

// Text primitives give only their background and frame sides here, because their letters become
// HTML divs later. Images give nothing because they become img tags. A line runs from the rect's
// top-left to its bottom-right corner.
QString svgFor(const Primitive& p) {
    const QRectF& r = p.rect;
    const QString fill = p.fill.isValid() ? cssColor(p.fill) : QStringLiteral("none");
    switch (p.kind) {
        case Primitive::Kind::Line: return svgLine(p, r.topLeft(), r.bottomRight());
        case Primitive::Kind::Rect:
        case Primitive::Kind::RoundRect: {
            // A plain rect is written with rx 0, so both kinds share one element form.
            const double radius = p.kind == Primitive::Kind::RoundRect ? p.radius : 0.0;
            return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"%7/>")
                .arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()), num(radius), fill, stroke(p));
        }
        case Primitive::Kind::Ellipse:
            return QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\"%6/>")
                .arg(num(r.center().x()), num(r.center().y()), num(r.width() / 2), num(r.height() / 2), fill,
                     stroke(p));
        case Primitive::Kind::Text: {
            QString out;
            // The background rect has no stroke, and the frame is added as one line per set side,
            // so any combination of sides can be drawn.
            if (p.fill.isValid())
                out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                           .arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()), fill);
            if (p.frameSides & Frame::Left) out += svgLine(p, r.topLeft(), r.bottomLeft());
            if (p.frameSides & Frame::Right) out += svgLine(p, r.topRight(), r.bottomRight());
            if (p.frameSides & Frame::Top) out += svgLine(p, r.topLeft(), r.topRight());
            if (p.frameSides & Frame::Bottom) out += svgLine(p, r.bottomLeft(), r.bottomRight());
            return out;
        }
        case Primitive::Kind::Image: return {};
    }
    // Reached only if kind holds a value outside the listed enumerators.
    return {};
}

// The size comes from pixelSize and is written in px, matching the page's unit of 96 per inch.
QString fontCss(const QFont& f, const QColor& color) {
    QString css = QStringLiteral("font-family:'%1';font-size:%2;color:%3;")
                      .arg(f.family().toHtmlEscaped(), px(f.pixelSize()), cssColor(color));
    if (f.bold()) css += QLatin1String("font-weight:bold;");
    if (f.italic()) css += QLatin1String("font-style:italic;");
    // Both decorations are combined into one property, for example "text-decoration:underline
    // line-through;".
    if (f.underline() || f.strikeOut())
        css += QStringLiteral("text-decoration:%1%2;")
                   .arg(f.underline() ? QStringLiteral("underline ") : QString(),
                        f.strikeOut() ? QStringLiteral("line-through") : QString());
    return css;
}

// The image is encoded to PNG in memory and inlined as a base64 data URL, so the page needs no
// separate image file.
QString imageTag(const Primitive& p) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    p.image->save(&buffer, "PNG");
    return QStringLiteral("<img style=\"left:%1;top:%2;width:%3;height:%4\" src=\"data:image/png;base64,%5\">\n")
        .arg(px(p.rect.x()), px(p.rect.y()), px(p.rect.width()), px(p.rect.height()),
             QString::fromLatin1(png.toBase64()));
}

}  // namespace

void exportHtml(const PreparedReport& report, const QString& path) {
    // Building QFontMetricsF for every text is costly, so ascents are cached by QFont::key, and
    // fonts with equal attributes share one entry.
    QHash<QString, double> ascents;
    auto ascentOf = [&](const QFont& f) {
        auto it = ascents.find(f.key());
        if (it == ascents.end()) it = ascents.insert(f.key(), QFontMetricsF(f).ascent());
        return *it;
    };
    // white-space:pre keeps runs of spaces as laid out, and line-height:1 keeps each div's top
    // tied to the font's size rather than extra leading.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                       "body { background: #808080; margin: 0; padding: 12px; }\n"
                       ".page { position: relative; background: #ffffff; margin: 0 0 12px 0; overflow: hidden; }\n"
                       ".page svg { position: absolute; left: 0; top: 0; }\n"
                       ".page div, .page img { position: absolute; white-space: pre; line-height: 1; }\n"
                       "</style>\n</head>\n<body>\n")
                       .arg(report.title.toHtmlEscaped());
    for (const auto& page : report.pages) {
        const QSizeF size = page.size;
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                    .arg(px(size.width()), px(size.height()));
        // The viewBox equals the width and height, so one SVG unit is one page unit and primitive
        // coordinates need no scaling.
        html += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                    .arg(num(size.width()), num(size.height()));
        for (const auto& p : page.primitives) html += svgFor(p);
        html += QLatin1String("\n</svg>\n");
        // This second pass puts text and images after the SVG in document order, so they paint
        // above the shapes and frames.
        for (const auto& p : page.primitives) {
            if (p.kind == Primitive::Kind::Image) html += imageTag(p);
            if (p.kind != Primitive::Kind::Text || p.lines.empty()) continue;
            const QString style = fontCss(p.font, p.textColor);
            const double ascent = ascentOf(p.font);
            for (const auto& line : p.lines)
                html += QStringLiteral("<div style=\"left:%1;top:%2;%3\">%4</div>\n")
                            .arg(px(line.origin.x()), px(line.origin.y() - ascent), style, line.text.toHtmlEscaped());
        }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body>\n</html>\n");
    QFile file(path);
    const QByteArray data = html.toUtf8();
    // A short write also counts as failure, and flush makes buffered write errors show up before
    // the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush())
        throw ReportError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path, file.errorString()));
}

}  // namespace reportengine
