#pragma once

#include <QMainWindow>

#include "reportengine/PreparedReport.h"

class QAction;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace reportengine {

class PageView;

// The preview window of a prepared report: page navigation, zoom, text search, print and export.
// It is not modal and keeps its own copy of the pages.
class ReportPreview : public QMainWindow {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);

    // Opens a preview that deletes itself when closed, and returns at once.
    static ReportPreview* showReport(PreparedReport report, QWidget* parent = nullptr);

    // Shows the window modally and returns once it is closed.
    void showModal();

    const PreparedReport& report() const { return m_report; }
    int currentPage() const { return m_page; }  // from 1
    int pageCount() const { return int(m_report.pages.size()); }
    void setCurrentPage(int page);
    // The scale the page is drawn at (1 is true size on a 96-dpi screen).
    double scale() const;
    // Chooses the zoom as the zoom box does; Percent keeps the last percentage chosen.
    void setZoomMode(ZoomMode mode);
    // True when the text was found from the current place on; the page with it is shown.
    bool findNext(const QString& text);

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void showPage();
    void applyZoom();
    void cboZoomChanged(int index);
    void actFindNextTriggered();
    void actPrintTriggered();
    void exportAs(const QString& caption, const QString& extension, const QString& filter,
                  void (*writer)(const PreparedReport&, const QString&));

    PreparedReport m_report;
    int m_page = 1;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    double m_percent = 100.0;
    int m_searchPage = 0;
    int m_searchPrimitive = -1;

    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QSpinBox* m_spnPage = nullptr;
    QLabel* m_lblPageCount = nullptr;
    QComboBox* m_cboZoom = nullptr;
    QLineEdit* m_edtFind = nullptr;
    QAction* m_actFirst = nullptr;
    QAction* m_actPrior = nullptr;
    QAction* m_actNext = nullptr;
    QAction* m_actLast = nullptr;
};

}  // namespace reportengine
