#pragma once

#include <QDialog>

#include "reportengine/PreparedReport.h"

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace reportengine {
class PageView;
}

// "Print preview": the board's printout, page by page, drawn to scale on the window and redrawn
// whenever the window is. Pages are reached with the navigation buttons or the page box; the zoom
// box fits the page to the window's width or whole, or sets a fixed scale.
class BoardPreview : public QDialog {
    Q_OBJECT
public:
    explicit BoardPreview(reportengine::PreparedReport printout, QWidget* parent = nullptr);

    const reportengine::PreparedReport& printout() const { return m_printout; }
    int pageCount() const { return int(m_printout.pages.size()); }
    int currentPage() const { return m_page; }  // from 1
    void setCurrentPage(int page);
    // The scale the page is drawn at (1 is true size on a 96-dpi screen).
    double scale() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Zoom { PageWidth, WholePage, Percent };

    QWidget* buildToolBar();
    void showPage();
    void applyZoom();
    void cboZoomChange(int index);

    reportengine::PreparedReport m_printout;
    int m_page = 1;
    Zoom m_zoom = Zoom::WholePage;
    int m_percent = 100;

    QScrollArea* m_scroll = nullptr;
    reportengine::PageView* m_view = nullptr;
    QSpinBox* m_spnPage = nullptr;
    QLabel* m_lblPageCount = nullptr;
    QComboBox* m_cboZoom = nullptr;
    QAction* m_actFirst = nullptr;
    QAction* m_actPrior = nullptr;
    QAction* m_actNext = nullptr;
    QAction* m_actLast = nullptr;
};
