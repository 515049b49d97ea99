#pragma once

#include <QWidget>

#include "reportengine/PreparedReport.h"

namespace reportengine {

// Shows one prepared page at a given scale, with an optional highlighted rectangle (a search hit).
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PreparedPage* page);
    void setScale(double scale);
    double scale() const { return m_scale; }
    void setHighlight(const QRectF& rect);
    QRect highlightOnScreen() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSize();

    const PreparedPage* m_page = nullptr;
    double m_scale = 1.0;
    QRectF m_highlight;
};

}  // namespace reportengine
