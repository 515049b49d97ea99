#pragma once

#include <QPainter>
#include <QRectF>
#include <array>

#include "reportengine/designer/DesignDocument.h"

namespace reportengine::designer {

// The eight grips around a selected object, clockwise from the top-left corner.
enum class Grip { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// The grips of a rectangle (in page units) for a view at `scale` device pixels per unit.
std::array<QRectF, 8> gripRects(const QRectF& rect, double scale);
// The rectangle after dragging one of its grips by (dx, dy).
QRectF dragGrip(const QRectF& rect, Grip grip, double dx, double dy);

// Draws the design page: paper, margins, the grid inside the bands, the bands with their caption
// strips, every object as it is designed (texts unevaluated) and the selection. The painter maps
// page units; `scale` is its device pixels per unit, so grips keep their size at any zoom. Only what
// meets `visible` (page units; everything when null) is drawn.
void paintDesign(QPainter& painter, const DesignDocument& doc, double scale, bool showGrid = true,
                 const QRectF& visible = {});

// The painter keeps the lines of the texts it drew until their text, font or box changes; this drops
// them all.
void forgetPlacedTexts();

}  // namespace reportengine::designer
