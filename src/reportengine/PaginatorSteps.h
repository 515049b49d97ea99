#pragma once

// What the paginator's files share: small steps on primitives and names, and the error wrapping of
// an object's evaluation. Nothing outside the paginator uses it.

#include <QPointF>
#include <QString>
#include <algorithm>
#include <exception>

#include "reportengine/PreparedReport.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/RichText.h"

namespace reportengine::pagination {

constexpr double kEpsilon = 0.01;

inline bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

inline void translate(Primitive& p, double dy, double dx = 0.0) {
    p.rect.translate(dx, dy);
    if (p.tagged) p.tagged.edit().origin += QPointF(dx, dy);
    for (auto& line : p.lines) line.origin += QPointF(dx, dy);
}

// A formatted text starts at the box's gaps; centred or bottom-aligned ones move down by the room
// their lines leave.
inline void placeRichText(Primitive& p, const QString& rich, const ReportObject& o) {
    TaggedText& tagged = p.tagged.edit();
    tagged.text = rich;
    tagged.width = std::max(0.0, p.rect.width() - 2.0 * o.gapX);
    const double textHeight = richTextHeight(rich, p.font, tagged.width);
    double y = p.rect.top() + o.gapY;
    if (o.vAlign == VAlign::Center) y = p.rect.top() + (p.rect.height() - textHeight) / 2.0;
    if (o.vAlign == VAlign::Bottom) y = p.rect.bottom() - o.gapY - textHeight;
    tagged.origin = QPointF(p.rect.left() + o.gapX, y);
    p.lines.clear();
}

// Runs one evaluation of an object's expression; whatever fails, the error names the object and
// the expression it was working out.
template <typename Evaluate>
auto namingObject(const QString& object, const char* what, const QString& source, Evaluate&& evaluate)
    -> decltype(evaluate()) {
    try {
        return evaluate();
    } catch (const ReportError& e) {
        throw ReportError(
            QStringLiteral("%1: %2 in the %3 \"%4\"").arg(object, e.message(), QLatin1String(what), source));
    } catch (const std::exception& e) {
        // The program's own functions fail with their own errors; the message still says where.
        throw ReportError(QStringLiteral("%1: %2 in the %3 \"%4\"")
                              .arg(object, QString::fromUtf8(e.what()), QLatin1String(what), source));
    }
}

}  // namespace reportengine::pagination
