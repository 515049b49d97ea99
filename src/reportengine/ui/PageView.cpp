/*
 * Shows one prepared page in a widget whose fixed size is the page size times the scale, plus a 12
 * pixel border on each side. paintEvent draws a drop shadow and the white paper, then draws the
 * page through paintPage in page units with the highlight over it.
 */
#include "reportengine/ui/PageView.h"

#include <QPainter>

#include "reportengine/PagePainter.h"

namespace reportengine {

namespace {
constexpr int kBorder = 12;
}

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(false);
}

void PageView::setPage(const PreparedPage* page) {
    m_page = page;
    m_highlight = QRectF();
    updateSize();
    update();
}

void PageView::setScale(double scale) {
    m_scale = std::clamp(scale, 0.05, 10.0);
    updateSize();
    update();
}

void PageView::setHighlight(const QRectF& rect) {
    m_highlight = rect;
    update();
}

QRect PageView::highlightOnScreen() const {
    if (m_highlight.isNull()) return {};
    // Mirrors the paint transform: a highlight at (10, 20) sized 30 by 5 at scale 2 becomes (32,
    // 52) sized 60 by 10.
    return QRectF(m_highlight.topLeft() * m_scale, m_highlight.size() * m_scale)
        .toAlignedRect()
        .translated(kBorder, kBorder);
}

void PageView::updateSize() {
    const QSizeF size = m_page ? m_page->size * m_scale : QSizeF();
    setFixedSize(int(size.width()) + 2 * kBorder, int(size.height()) + 2 * kBorder);
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!m_page) return;
    const QRectF paper(kBorder, kBorder, m_page->size.width() * m_scale, m_page->size.height() * m_scale);
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(paper, Qt::white);
    painter.save();
    painter.translate(kBorder, kBorder);
    painter.scale(m_scale, m_scale);
    // Clipping to the page keeps primitives from spilling onto the border.
    painter.setClipRect(QRectF(QPointF(0, 0), m_page->size));
    paintPage(painter, *m_page);
    if (!m_highlight.isNull()) painter.fillRect(m_highlight, QColor(255, 200, 0, 90));
    painter.restore();
}

}  // namespace reportengine
