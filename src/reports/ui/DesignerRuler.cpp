/*
 * Paints a millimetre-ticked ruler along one side of the designer page, numbered in centimetres.
 * Each paint finds where the paper's origin falls on this ruler by mapping it through global
 * coordinates, so the ticks follow both zoom and scrolling. Only zoomChanged is connected here, so
 * scroll repaints must be wired by the widget that holds the scroll area.
 */
#include "reports/ui/DesignerRuler.h"

#include <QPainter>

#include "reportengine/ReportTemplate.h"
#include "reports/ui/DesignerPageView.h"

namespace {
// Height of a horizontal ruler and width of a vertical one, in pixels; tick lengths are fractions
// of it.
constexpr int kThickness = 20;
}

DesignerRuler::DesignerRuler(DesignerPageView& view, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_view(view), m_orientation(orientation) {
    setObjectName(orientation == Qt::Horizontal ? "rulHorizontal" : "rulVertical");
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    connect(&view, &DesignerPageView::zoomChanged, this, qOverload<>(&QWidget::update));
}

QSize DesignerRuler::sizeHint() const { return {kThickness, kThickness}; }

void DesignerRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const bool horizontal = m_orientation == Qt::Horizontal;
    // Where the paper's edge is on this ruler.
    const QPoint paperOrigin = m_view.mapToGlobal(m_view.toWidget(QPointF(0, 0)).toPoint());
    const QPoint local = mapFromGlobal(paperOrigin);
    const double origin = horizontal ? local.x() : local.y();
    // Screen pixels per millimetre of paper at the current zoom.
    const double perMm = reportengine::kUnitsPerMm * m_view.scale();
    const int length = horizontal ? width() : height();
    QFont font = this->font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // Only millimetres that land on the ruler are walked, from just before its start to just past
    // its end. The loop starts at no less than 0, so nothing is drawn before the paper edge.
    const int firstMm = int(std::floor(-origin / perMm));
    const int lastMm = int(std::ceil((length - origin) / perMm));
    // Below 3 pixels per millimetre, single-millimetre ticks are dropped and only the 5 and 10 mm
    // marks remain. With kThickness 20, ticks are 10, 6 and 4 pixels long.
    const bool everyMm = perMm >= 3;
    for (int mm = std::max(firstMm, 0); mm <= lastMm; ++mm) {
        const double at = origin + mm * perMm;
        int tick = 0;
        if (mm % 10 == 0)
            tick = kThickness / 2;
        else if (mm % 5 == 0)
            tick = kThickness / 3;
        else if (everyMm)
            tick = kThickness / 5;
        if (tick == 0) continue;
        if (horizontal) {
            painter.drawLine(QPointF(at, kThickness), QPointF(at, kThickness - tick));
            // Each whole centimetre is labelled with its number, and 0 is left unlabelled.
            if (mm % 10 == 0 && mm > 0) painter.drawText(QPointF(at + 2, 9), QString::number(mm / 10));
        } else {
            painter.drawLine(QPointF(kThickness, at), QPointF(kThickness - tick, at));
            if (mm % 10 == 0 && mm > 0) painter.drawText(QPointF(1, at - 2), QString::number(mm / 10));
        }
    }
    // Baseline along the edge that faces the page.
    painter.drawLine(horizontal ? QLineF(0, kThickness - 1, width(), kThickness - 1)
                                : QLineF(kThickness - 1, 0, kThickness - 1, height()));
}
