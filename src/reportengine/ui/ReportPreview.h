#pragma once

#include <QMainWindow>

#include "reportengine/PreparedReport.h"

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
    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);

    // Opens a preview that deletes itself when closed, and returns at once.
    static ReportPreview* showReport(PreparedReport report, QWidget* parent = nullptr);

    int currentPage() const { return m_page; }  // from 1
    int pageCount() const { return int(m_report.pages.size()); }
    void setCurrentPage(int page);
    // True when the text was found from the current place on; the page with it is shown.
    bool findNext(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ZoomMode { PageWidth, WholePage, Percent };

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
};

}  // namespace reportengine
