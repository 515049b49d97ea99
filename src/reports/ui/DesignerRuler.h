#pragma once

#include <QWidget>

class DesignerPageView;

// A ruler in centimetres along one edge of the designer's page, following its zoom and scrolling.
class DesignerRuler : public QWidget {
    Q_OBJECT
public:
    DesignerRuler(DesignerPageView& view, Qt::Orientation orientation, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignerPageView& m_view;
    Qt::Orientation m_orientation;
};
