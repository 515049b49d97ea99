/*
 * Draws a DesignDocument's page at a zoom and turns mouse, keyboard and field drops into edits of
 * that document. Page units become widget pixels through scale() plus a kOffset margin, and every
 * hit test works in page units. A left press picks a drag mode (grip resize, band resize, move or
 * rubber band) and records the press point. Moves update the current point and repaint a dashed
 * preview, and only the release commits the drag through finishDrag as a document call. The widget
 * resizes and repaints on document changes, and repaints on selection changes.
 */
#include "reports/ui/DesignerPageView.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <cmath>

using namespace reportengine;
using namespace reportengine::designer;

// The drag format dropEvent reads: UTF-8 text that must split at newlines into exactly two parts,
// passed as the first two arguments of dropField.
const char* const DesignerPageView::kFieldMime = "application/x-presenzo-report-field";

namespace {

// Size in page units given to a newly inserted object of each kind. A line has zero height, and
// Unsupported falls through to the 40 by 20 default.
QSizeF defaultSize(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo: return {100, 18};
        case ObjectKind::Line: return {100, 0};
        case ObjectKind::Shape: return {60, 40};
        case ObjectKind::Picture: return {60, 60};
        case ObjectKind::CheckBox: return {18, 18};
        case ObjectKind::Unsupported: break;
    }
    return {40, 20};
}

}  // namespace

// The view holds a reference to the document, so the document must outlive it. A document change
// can alter the paper width or band heights, so it refreshes the fixed size as well as repainting.
DesignerPageView::DesignerPageView(DesignDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setObjectName("pnlDesignPage");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    connect(&m_doc, &DesignDocument::changed, this, [this] {
        updateSize();
        update();
    });
    connect(&m_doc, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    // Sizes the widget before any document signal arrives, so the scroll area has the right extent
    // from the start.
    updateSize();
}

// Pixels per page unit: zoom times the screen's logical DPI divided by the page units in an inch.
// At zoom 1.5 on a 96 DPI screen this is 144 / kUnitsPerInch.
double DesignerPageView::scale() const { return m_zoom * logicalDpiX() / kUnitsPerInch; }

void DesignerPageView::setZoom(double zoom) {
    // Zoom is held between 10% and 800%. A value within 1e-9 of the current one changes nothing
    // and emits no zoomChanged, so listeners such as the rulers are not repainted for it.
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (std::fabs(zoom - m_zoom) < 1e-9) return;
    m_zoom = zoom;
    updateSize();
    update();
    emit zoomChanged(m_zoom);
}

// The paper width and design height in page units, scaled and rounded up to whole pixels, plus
// kOffset on each side. updateSize fixes the widget to this size, so the scroll area covers the
// whole design.
QSize DesignerPageView::sizeHint() const {
    return QSize(int(std::ceil(m_doc.paperRect().width() * scale())) + 2 * kOffset,
                 int(std::ceil(m_doc.designHeight() * scale())) + 2 * kOffset);
}

void DesignerPageView::updateSize() { setFixedSize(sizeHint()); }

// Inverse of toWidget: subtracts the margin, then divides by scale. With kOffset 24 and scale 2,
// widget point (124, 64) is page point (50, 20).
QPointF DesignerPageView::toPage(const QPointF& p) const { return (p - QPointF(kOffset, kOffset)) / scale(); }

QPointF DesignerPageView::toWidget(const QPointF& p) const { return p * scale() + QPointF(kOffset, kOffset); }

// objectRect needs the band as well as the object, so both are looked up. If either is missing,
// the result is a null rectangle. Each corner is converted on its own, so width and height are
// scaled too.
QRectF DesignerPageView::objectWidgetRect(const QString& name) const {
    const ReportObject* o = m_doc.object(name);
    const Band* b = m_doc.band(m_doc.bandOfObject(name));
    if (!o || !b) return {};
    const QRectF r = m_doc.objectRect(*b, *o);
    return QRectF(toWidget(r.topLeft()), toWidget(r.bottomRight()));
}

QRectF DesignerPageView::bandWidgetRect(const QString& name) const {
    const Band* b = m_doc.band(name);
    if (!b) return {};
    const QRectF r = m_doc.bandRect(*b);
    return QRectF(toWidget(r.topLeft()), toWidget(r.bottomRight()));
}

// Arms insert mode: the next left press goes to insertAt instead of selecting, and the cross
// cursor shows until clearTool.
void DesignerPageView::setTool(ObjectKind kind, InitObject init) {
    m_tool = kind;
    m_toolInit = std::move(init);
    setCursor(Qt::CrossCursor);
}

// Leaves insert mode. insertAt and Escape both call this before emitting toolFinished.
void DesignerPageView::clearTool() {
    m_tool.reset();
    m_toolInit = {};
    unsetCursor();
}

void DesignerPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The exposed area is filled with the palette's dark colour first, so the margin around the
    // paper shows as background.
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    // After translate and scale the painter works in page units, so paintDesign and the drag
    // previews below draw in page coordinates.
    painter.translate(kOffset, kOffset);
    painter.scale(scale(), scale());
    // Only the part the scroll area shows (or that needs it) is drawn.
    const QRectF exposed = event->rect();
    // The exposed widget rectangle is converted to page units and widened by 4 units each way, so
    // anything overlapping the exposed edge is still drawn.
    paintDesign(painter, m_doc, scale(), true,
                QRectF(toPage(exposed.topLeft()), toPage(exposed.bottomRight())).adjusted(-4, -4, 4, 4));
    // A preview is drawn only once the pointer has passed the move threshold, so a plain click
    // draws nothing extra.
    if (m_drag == Drag::None || !m_moved) return;
    // A pen width of 1/scale keeps the dashed preview one pixel wide at every zoom.
    painter.setPen(QPen(QColor(0x1E, 0x5A, 0xC8), 1.0 / scale(), Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    if (m_drag == Drag::Rubber) {
        painter.drawRect(QRectF(m_pressPage, m_currentPage).normalized());
    } else if (m_drag == Drag::BandResize) {
        if (const Band* b = m_doc.band(m_dragTarget)) {
            const QRectF r = m_doc.bandRect(*b);
            // The preview line sits at the snapped pointer offset from the band's top, with a
            // floor of 4 units so it never reaches the top edge.
            const double bottom = r.top() + std::max(4.0, m_doc.snap(m_currentPage.y() - r.top()));
            painter.drawLine(QPointF(r.left(), bottom), QPointF(r.right(), bottom));
        }
    } else {
        // Move and resize previews: draggedRects gives band-relative rectangles, so each is
        // shifted by its band's top-left onto the page.
        for (const auto& [name, rect] : draggedRects()) {
            const Band* b = m_doc.band(m_doc.bandOfObject(name));
            if (b) painter.drawRect(rect.translated(m_doc.bandRect(*b).topLeft()));
        }
    }
}

// Finds the grip under a page point among the selected objects' grips, taking grip index i as Grip
// value i, and writes the owning object's name through objectName. Bands are walked in page order
// and objects in band order, so where grips overlap the first one found wins. Each grip is widened
// by one page unit on every side.
Grip DesignerPageView::gripAt(const QPointF& page, QString* objectName) const {
    if (m_doc.selectedObjects().isEmpty()) return Grip::None;
    // A set keeps the membership test cheap while every object of the page is walked.
    const QSet<QString> selected(m_doc.selectedObjects().cbegin(), m_doc.selectedObjects().cend());
    for (const Band& b : m_doc.page().bands) {
        for (const ReportObject& o : b.objects) {
            if (!selected.contains(o.name)) continue;
            const auto grips = gripRects(m_doc.objectRect(b, o), scale());
            for (int i = 0; i < int(grips.size()); ++i) {
                if (grips[i].adjusted(-1, -1, 1, 1).contains(page)) {
                    *objectName = o.name;
                    return Grip(i);
                }
            }
        }
    }
    return Grip::None;
}

// Places the armed tool's object at a page point; a point outside every band does nothing and
// leaves the tool armed. Position is snapped relative to the band, and the top is clamped so the
// default height fits the band. In a 30-unit band, a Memo (18 high) clicked 25 units down gets top
// 12 whenever the snapped value is 12 or more.
void DesignerPageView::insertAt(const QPointF& page) {
    const QString bandName = m_doc.bandAt(page);
    const Band* b = m_doc.band(bandName);
    if (!b) return;
    const QRectF area = m_doc.bandRect(*b);
    const QSizeF size = defaultSize(*m_tool);
    const double top = std::clamp(m_doc.snap(page.y() - area.top()), 0.0, std::max(0.0, b->height - size.height()));
    const QRectF rect(QPointF(m_doc.snap(page.x() - area.left()), top), size);
    // Kind and init are copied first because clearTool empties both members.
    const ObjectKind kind = *m_tool;
    const InitObject init = m_toolInit;
    clearTool();
    m_doc.insertObject(kind, bandName, rect, init);
    emit toolFinished();
}

void DesignerPageView::mousePressEvent(QMouseEvent* event) {
    // Taking focus lets the arrow, Delete and Tab keys reach this view after a click.
    setFocus();
    if (event->button() == Qt::RightButton) {
        // The menu acts on what was clicked.
        const QString hit = m_doc.objectAt(toPage(event->position()));
        // A right click on an unselected object selects only that object. On an already selected
        // object the multi-selection is kept, and on empty space nothing changes.
        if (!hit.isEmpty() && !m_doc.selectedObjects().contains(hit)) m_doc.select({hit});
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const QPointF page = toPage(event->position());
    // Both points start at the press, so a release without movement gives a zero delta.
    m_pressPage = m_currentPage = page;
    m_moved = false;
    // Insert mode takes precedence over every other press action.
    if (m_tool) {
        insertAt(page);
        return;
    }
    QString gripped;
    // Grips are tested before objects, so a grip lying over a neighbouring object still resizes
    // the selected one.
    const Grip grip = gripAt(page, &gripped);
    if (grip != Grip::None) {
        m_drag = Drag::Resize;
        m_grip = grip;
        m_dragTarget = gripped;
        return;
    }
    // The edge tolerance is 3 pixels converted to page units, so it is the same on screen at any
    // zoom. An object under the point wins over a band edge beneath it.
    const QString edge = m_doc.bandEdgeAt(page, 3.0 / scale());
    const QString hit = m_doc.objectAt(page);
    if (!edge.isEmpty() && hit.isEmpty()) {
        m_drag = Drag::BandResize;
        m_dragTarget = edge;
        m_doc.selectBand(edge);
        return;
    }
    if (!hit.isEmpty()) {
        QStringList selection = m_doc.selectedObjects();
        // Shift toggles the object in the selection and starts no drag.
        if (event->modifiers() & Qt::ShiftModifier) {
            if (selection.contains(hit))
                selection.removeAll(hit);
            else
                selection << hit;
            m_doc.select(selection);
            return;
        }
        // A click on a member of a multi-selection keeps the whole selection, so all of it moves
        // together.
        if (!selection.contains(hit)) m_doc.select({hit});
        m_drag = Drag::Move;
        return;
    }
    const QString bandName = m_doc.bandAt(page);
    // A click on a band's caption selects the band without starting a rubber band.
    if (!bandName.isEmpty() && m_doc.bandCaptionRect(*m_doc.band(bandName)).contains(page)) {
        m_doc.selectBand(bandName);
        return;
    }
    // Without Shift, a press on empty space selects the band under it, or clears the selection off
    // the bands. With Shift the selection stays while the rubber band is drawn, but finishDrag's
    // select replaces it if anything is picked.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        if (bandName.isEmpty())
            m_doc.clearSelection();
        else
            m_doc.selectBand(bandName);
    }
    m_drag = Drag::Rubber;
}

// With no drag in progress only the cursor changes, hinting at what a press would do here. Mouse
// tracking makes this run without a button held.
void DesignerPageView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF page = toPage(event->position());
    if (m_drag == Drag::None) {
        QString gripped;
        const Grip grip = gripAt(page, &gripped);
        if (m_tool)
            setCursor(Qt::CrossCursor);
        else if (grip == Grip::TopLeft || grip == Grip::BottomRight)
            setCursor(Qt::SizeFDiagCursor);
        else if (grip == Grip::TopRight || grip == Grip::BottomLeft)
            setCursor(Qt::SizeBDiagCursor);
        else if (grip == Grip::Left || grip == Grip::Right)
            setCursor(Qt::SizeHorCursor);
        else if (grip == Grip::Top || grip == Grip::Bottom || !m_doc.bandEdgeAt(page, 3.0 / scale()).isEmpty())
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    m_currentPage = page;
    // m_moved turns on once the pointer is 2 widget pixels (Manhattan distance) from the press,
    // and stays on. Smaller jitter counts as a click.
    if ((m_currentPage - m_pressPage).manhattanLength() * scale() >= 2) m_moved = true;
    update();
}

// Commits the drag at the release position, applying the same 2-pixel test in case no move event
// arrived, then resets the state for the next press.
void DesignerPageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_currentPage = toPage(event->position());
    if ((m_currentPage - m_pressPage).manhattanLength() * scale() >= 2) m_moved = true;
    finishDrag();
    // Reset after finishDrag, which reads both m_drag and m_moved.
    m_drag = Drag::None;
    m_moved = false;
    update();
}

// Each axis of the travel since the press is snapped on its own, so dragged objects move in whole
// grid steps from where they started.
QPointF DesignerPageView::snappedDelta() const {
    const QPointF d = m_currentPage - m_pressPage;
    return {m_doc.snap(d.x()), m_doc.snap(d.y())};
}

// New band-relative rectangles, keyed by object name, for a move or resize; empty for other modes.
// Both the paint preview and the commit use it, so what is shown is what gets stored.
std::map<QString, QRectF> DesignerPageView::draggedRects() const {
    std::map<QString, QRectF> rects;
    const QPointF d = snappedDelta();
    if (m_drag == Drag::Move) {
        for (const QString& name : m_doc.selectedObjects())
            if (const ReportObject* o = m_doc.object(name))
                rects[name] = m_doc.shownGeometry(*m_doc.band(m_doc.bandOfObject(name)), *o).translated(d);
    } else if (m_drag == Drag::Resize) {
        if (const ReportObject* o = m_doc.object(m_dragTarget)) {
            // The delta is applied to the grip's edges of the stored geometry. normalized turns a
            // rectangle dragged past its opposite edge the right way round.
            QRectF r = dragGrip(o->geometry, m_grip, d.x(), d.y()).normalized();
            // Every kind except a line keeps at least 1 by 1 unit; a line may stay 0 wide or high.
            if (o->kind != ObjectKind::Line) r.setSize(r.size().expandedTo(QSizeF(1, 1)));
            rects[m_dragTarget] = r;
        }
    }
    return rects;
}

// Turns the finished drag into one document call. A release that never reached the move threshold
// changes nothing.
void DesignerPageView::finishDrag() {
    if (!m_moved) return;
    switch (m_drag) {
        case Drag::Move: {
            // An object dragged onto another band moves into it, keeping its place on the page.
            std::map<QString, QRectF> rects;
            // Only objects that change band get an entry here; the rest keep their band.
            std::map<QString, QString> bandOf;
            for (const auto& [name, rect] : draggedRects()) {
                const Band* from = m_doc.band(m_doc.bandOfObject(name));
                const QPointF origin = m_doc.bandRect(*from).topLeft();
                // The target band is the one under the dragged rectangle's centre, measured in
                // page coordinates.
                const QString to = m_doc.bandAt(rect.center() + origin);
                const Band* target = m_doc.band(to);
                // The object's own band, an Unsupported band, or no band at all leaves the
                // rectangle relative to its current band.
                if (target && to != from->name && target->kind != BandKind::Unsupported) {
                    // Rebasing from the old band's origin to the new one keeps the page position.
                    // A rectangle at y 50, 20 high, in a band at 100 has its centre at 160; in a
                    // band starting at 140 it becomes y 10, still at page y 150.
                    rects[name] = rect.translated(origin - m_doc.bandRect(*target).topLeft());
                    bandOf[name] = to;
                } else {
                    rects[name] = rect;
                }
            }
            m_doc.setGeometries(rects, tr("Move"), -1, bandOf);
            break;
        }
        // A resize commits the same rectangle the preview showed, as one step named Resize.
        case Drag::Resize: m_doc.setGeometries(draggedRects(), tr("Resize")); break;
        case Drag::BandResize:
            if (const Band* b = m_doc.band(m_dragTarget))
                m_doc.resizeBand(m_dragTarget, m_doc.snap(m_currentPage.y() - m_doc.bandRect(*b).top()));
            break;
        case Drag::Rubber: {
            // Objects touching the rubber rectangle are picked, each widened by 1 unit so
            // zero-height lines can be hit. An empty pick keeps the selection the press set.
            const QRectF area = QRectF(m_pressPage, m_currentPage).normalized();
            QStringList picked;
            for (const auto& b : m_doc.page().bands)
                for (const auto& o : b.objects)
                    if (area.intersects(m_doc.objectRect(b, o).normalized().adjusted(-1, -1, 1, 1))) picked << o.name;
            if (!picked.isEmpty()) m_doc.select(picked);
            break;
        }
        case Drag::None: break;
    }
}

// Double-clicking an object asks the owner to edit it; empty space does nothing.
void DesignerPageView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QString hit = m_doc.objectAt(toPage(event->position()));
    if (!hit.isEmpty()) emit editRequested(hit);
}

void DesignerPageView::keyPressEvent(QKeyEvent* event) {
    // Arrows step by one grid size, or by 1 page unit with Ctrl for fine placement.
    const double step = event->modifiers() & Qt::ControlModifier ? 1.0 : m_doc.gridSize();
    double dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        case Qt::Key_Delete: m_doc.deleteSelection(); return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Ctrl+Tab leaves the page, as Tab goes through its objects.
            if (event->modifiers() & Qt::ControlModifier) {
                // Ctrl+Tab moves focus forward, and Ctrl+Backtab or Ctrl+Shift+Tab moves it back.
                // This calls QWidget's version directly because this class's override only walks
                // the objects.
                QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
                return;
            }
            // Plain Tab and Backtab go to QWidget, which calls the overridden focusNextPrevChild
            // below.
            QWidget::keyPressEvent(event);
            return;
        case Qt::Key_Escape:
            // Escape first leaves insert mode, then clears any selection. Only when neither
            // applies does it pass on to the base class.
            if (m_tool) {
                clearTool();
                emit toolFinished();
                return;
            }
            if (!m_doc.selectedObjects().isEmpty() || !m_doc.selectedBand().isEmpty()) {
                m_doc.clearSelection();
                return;
            }
            QWidget::keyPressEvent(event);
            return;
        default: QWidget::keyPressEvent(event); return;
    }
    // Arrow keys with no objects selected do nothing. With Shift the step changes the size instead
    // of the position.
    if (m_doc.selectedObjects().isEmpty()) return;
    if (event->modifiers() & Qt::ShiftModifier)
        m_doc.resizeSelection(dx, dy);
    else
        m_doc.moveSelection(dx, dy);
}

// Returning true tells Qt focus was handled, so Tab never leaves the view.
bool DesignerPageView::focusNextPrevChild(bool next) {
    m_doc.selectNextInReadingOrder(next);
    return true;
}

void DesignerPageView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(kFieldMime)) event->acceptProposedAction();
}

void DesignerPageView::dragMoveEvent(QDragMoveEvent* event) {
    // A field drag is accepted only over a band, so the cursor shows where a drop would have no
    // effect.
    if (event->mimeData()->hasFormat(kFieldMime) && !m_doc.bandAt(toPage(event->position())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerPageView::dropEvent(QDropEvent* event) {
    // The drop goes through only when the payload splits into exactly two parts and the point lies
    // on a band; otherwise it is left unaccepted. dropField gets the point relative to the band.
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(kFieldMime)).split(QLatin1Char('\n'));
    const QPointF page = toPage(event->position());
    const Band* b = m_doc.band(m_doc.bandAt(page));
    if (parts.size() != 2 || !b) return;
    m_doc.dropField(parts[0], parts[1], b->name, page - m_doc.bandRect(*b).topLeft());
    event->acceptProposedAction();
    // Focus comes back to the page, so the keyboard acts on it after the drop.
    setFocus();
}
