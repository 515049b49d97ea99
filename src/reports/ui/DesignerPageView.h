#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "reportengine/designer/DesignDocument.h"
#include "reportengine/designer/DesignPainter.h"

// The page of the report designer at its real size and zoom: click or drag a rubber band to
// select, drag objects and their grips to move and size them (snapping to the grid), drag a band's
// lower edge to size it, arrow keys to move (Shift: size), Delete to delete. With an insert tool
// chosen, a click on a band places a new object there. Fields dragged from the data tree drop onto
// bands as bound texts.
class DesignerPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOffset = 24;  // blank space around the paper, in pixels
    static const char* const kFieldMime;

    explicit DesignerPageView(reportengine::designer::DesignDocument& doc, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Device pixels per page unit.
    double scale() const;
    QPointF toPage(const QPointF& widgetPoint) const;
    QPointF toWidget(const QPointF& pagePoint) const;
    // Where an object or band caption is on this widget (for tests and the rulers).
    QRectF objectWidgetRect(const QString& name) const;
    QRectF bandWidgetRect(const QString& name) const;

    // The next click on a band inserts an object of this kind; `init` finishes it.
    using InitObject = std::function<void(reportengine::ReportObject&)>;
    void setTool(reportengine::ObjectKind kind, InitObject init = {});
    void clearTool();
    bool hasTool() const { return m_tool.has_value(); }

    QSize sizeHint() const override;

signals:
    void toolFinished();
    void editRequested(const QString& objectName);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go through the page's objects instead of leaving the page.
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandResize, Rubber };

    void insertAt(const QPointF& page);
    reportengine::designer::Grip gripAt(const QPointF& page, QString* objectName) const;
    QPointF snappedDelta() const;
    std::map<QString, QRectF> draggedRects() const;
    void finishDrag();
    void updateSize();

    reportengine::designer::DesignDocument& m_doc;
    double m_zoom = 1.0;
    std::optional<reportengine::ObjectKind> m_tool;
    InitObject m_toolInit;

    Drag m_drag = Drag::None;
    QPointF m_pressPage, m_currentPage;
    QString m_dragTarget;  // the object whose grip, or the band whose edge, is dragged
    reportengine::designer::Grip m_grip = reportengine::designer::Grip::None;
    bool m_moved = false;
};
