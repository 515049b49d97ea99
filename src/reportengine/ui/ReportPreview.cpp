/*
 * Shows a prepared report in a window: a scroll area holding a PageView, plus a toolbar for
 * printing, exporting, zooming, moving between pages and finding text. m_page is the 1-based shown
 * page. setCurrentPage clamps it, and showPage pushes it into the view, the page spin box, the
 * navigation actions, the zoom and the status bar. Search keeps its place in m_searchPage (a
 * 0-based page index) and m_searchPrimitive, so each find continues after the last hit. Print and
 * export errors arrive as ReportError and are shown through reportUi().
 */
#include "reportengine/ui/ReportPreview.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "reportengine/Exporters.h"
#include "reportengine/ReportError.h"
#include "reportengine/ui/PageView.h"
#include "reportengine/ui/ReportPrinter.h"
#include "reportengine/ui/ReportUi.h"

namespace reportengine {

namespace {

// Combo data for the fitting zooms. These are negative so they can't clash with a percent, which
// cboZoomChanged recognises by being positive.
constexpr int kPageWidth = -1;
constexpr int kWholePage = -2;

// Adapters passed to exportAs as writers, alongside exportHtml, exportCsv and exportText.
void writePdf(const PreparedReport& r, const QString& path) { exportPdf(r, path); }
void writePng(const PreparedReport& r, const QString& path) { exportPng(r, path); }

}  // namespace

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent)
    : QMainWindow(parent), m_report(std::move(report)) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(m_report.title.isEmpty() ? tr("Preview") : tr("Preview - %1").arg(m_report.title));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_scroll);
    m_scroll->setWidget(m_view);
    // The viewport's resizes reach eventFilter, which refits the page-width and whole-page zooms.
    m_scroll->viewport()->installEventFilter(this);
    setCentralWidget(m_scroll);
    // buildToolBar must run before showPage, which uses the spin box and navigation actions it
    // creates.
    buildToolBar();
    auto* actClose = new QAction(tr("Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    actClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    addAction(actClose);
    resize(900, 1000);
    showPage();
}

// Blocks in a local event loop until closed is emitted, with the whole application modal
// meanwhile.
void ReportPreview::showModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &ReportPreview::closed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

// closed is emitted only when the close is accepted, and that is what ends showModal's loop.
void ReportPreview::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

// The preview deletes itself on close, so the returned pointer must not be used after that.
ReportPreview* ReportPreview::showReport(PreparedReport report, QWidget* parent) {
    auto* preview = new ReportPreview(std::move(report), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowFlag(Qt::Window);
    preview->show();
    return preview;
}

void ReportPreview::buildToolBar() {
    QToolBar* bar = addToolBar(tr("Preview"));
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setMovable(false);

    QAction* actPrint = bar->addAction(tr("Print"), this, &ReportPreview::actPrintTriggered);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setShortcut(QKeySequence::Print);

    auto* btnExport = new QToolButton(bar);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(tr("Export"));
    btnExport->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(btnExport);
    // The outer lambda takes menu by reference and runs only during building. The connected lambda
    // copies text, extension, filter and writer, so it stays valid after buildToolBar returns.
    auto addExport = [&](const char* name, const QString& text, const QString& ext, const QString& filter,
                         void (*writer)(const PreparedReport&, const QString&)) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [=, this] { exportAs(text, ext, filter, writer); });
    };
    addExport("actExportPdf", tr("PDF file"), QStringLiteral("pdf"), tr("PDF files (*.pdf)"), &writePdf);
    addExport("actExportHtml", tr("HTML file"), QStringLiteral("html"), tr("HTML files (*.html *.htm)"), &exportHtml);
    addExport("actExportCsv", tr("CSV file"), QStringLiteral("csv"), tr("CSV files (*.csv)"), &exportCsv);
    addExport("actExportText", tr("Text file"), QStringLiteral("txt"), tr("Text files (*.txt)"), &exportText);
    addExport("actExportPng", tr("PNG pictures"), QStringLiteral("png"), tr("PNG pictures (*.png)"), &writePng);
    btnExport->setMenu(menu);
    bar->addWidget(btnExport);
    bar->addSeparator();

    m_cboZoom = new QComboBox(bar);
    m_cboZoom->setObjectName(QStringLiteral("cboZoom"));
    m_cboZoom->addItem(tr("Page width"), kPageWidth);
    m_cboZoom->addItem(tr("Whole page"), kWholePage);
    for (int percent : {25, 50, 75, 100, 150, 200, 400})
        m_cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // Connected after the items are added, so filling the box triggers no zoom change.
    connect(m_cboZoom, &QComboBox::currentIndexChanged, this, &ReportPreview::cboZoomChanged);
    bar->addWidget(m_cboZoom);
    bar->addSeparator();

    auto addNav = [&](const char* name, const QString& text, const QKeySequence& key, auto&& target) {
        QAction* a = bar->addAction(text, this, target);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    m_actFirst = addNav("actFirst", tr("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(1); });
    m_actPrior =
        addNav("actPrior", tr("Previous"), QKeySequence(Qt::Key_PageUp), [this] { setCurrentPage(m_page - 1); });
    m_spnPage = new QSpinBox(bar);
    m_spnPage->setObjectName(QStringLiteral("spnPage"));
    // The maximum is at least 1, so the spin box has a valid range even for an empty report.
    m_spnPage->setRange(1, std::max(1, pageCount()));
    connect(m_spnPage, &QSpinBox::valueChanged, this, &ReportPreview::setCurrentPage);
    bar->addWidget(m_spnPage);
    m_lblPageCount = new QLabel(tr(" of %1 ").arg(pageCount()), bar);
    m_lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    m_lblPageCount->setProperty("tag", -1);  // translated with the count put in
    bar->addWidget(m_lblPageCount);
    m_actNext = addNav("actNext", tr("Next"), QKeySequence(Qt::Key_PageDown), [this] { setCurrentPage(m_page + 1); });
    m_actLast =
        addNav("actLast", tr("Last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setCurrentPage(pageCount()); });
    bar->addSeparator();

    m_edtFind = new QLineEdit(bar);
    m_edtFind->setObjectName(QStringLiteral("edtFind"));
    m_edtFind->setPlaceholderText(tr("Find text"));
    m_edtFind->setClearButtonEnabled(true);
    m_edtFind->setMaximumWidth(200);
    connect(m_edtFind, &QLineEdit::returnPressed, this, &ReportPreview::actFindNextTriggered);
    // Editing the search text restarts the search at the start of the shown page: m_page - 1 as a
    // 0-based index, before primitive 0.
    connect(m_edtFind, &QLineEdit::textChanged, this, [this] {
        m_searchPage = m_page - 1;
        m_searchPrimitive = -1;
    });
    bar->addWidget(m_edtFind);
    QAction* actFind = bar->addAction(tr("Find next"), this, &ReportPreview::actFindNextTriggered);
    actFind->setObjectName(QStringLiteral("actFindNext"));
    actFind->setShortcut(QKeySequence::FindNext);
}

// Does nothing for an empty report, and out-of-range pages are clamped, e.g. 0 becomes 1. The
// "shown" property lets the first call show the page even when it equals m_page.
void ReportPreview::setCurrentPage(int page) {
    if (pageCount() == 0) return;
    page = std::clamp(page, 1, pageCount());
    if (page == m_page && m_view->property("shown").toBool()) return;
    m_page = page;
    showPage();
}

void ReportPreview::showPage() {
    const bool hasPages = pageCount() > 0;
    m_view->setPage(hasPages ? &m_report.pages[size_t(m_page - 1)] : nullptr);
    m_view->setProperty("shown", hasPages);
    // The value is written only when it changed, and with signals blocked, so the spin box doesn't
    // call setCurrentPage back.
    if (m_spnPage->value() != m_page) {
        const QSignalBlocker block(m_spnPage);
        m_spnPage->setValue(m_page);
    }
    m_actFirst->setEnabled(m_page > 1);
    m_actPrior->setEnabled(m_page > 1);
    m_actNext->setEnabled(m_page < pageCount());
    m_actLast->setEnabled(m_page < pageCount());
    applyZoom();
    // Each page change starts at the page's top.
    m_scroll->verticalScrollBar()->setValue(0);
    statusBar()->showMessage(tr("Page %1 of %2").arg(m_page).arg(pageCount()));
}

double ReportPreview::scale() const { return m_view->scale(); }

// Only selects the combo item; the zoom itself changes through cboZoomChanged. Percent mode
// selects the item holding the current m_percent.
void ReportPreview::setZoomMode(ZoomMode mode) {
    const int value = mode == ZoomMode::PageWidth   ? kPageWidth
                      : mode == ZoomMode::WholePage ? kWholePage
                                                    : int(m_percent);
    m_cboZoom->setCurrentIndex(m_cboZoom->findData(value));
}

void ReportPreview::applyZoom() {
    if (pageCount() == 0) return;
    const QSizeF page = m_report.pages[size_t(m_page - 1)].size;
    // The room is the viewport less fixed padding and the vertical scroll bar's width.
    const QSize room = m_scroll->viewport()->size() - QSize(24 + m_scroll->verticalScrollBar()->sizeHint().width(), 24);
    // Percent zoom is relative to 96 dpi, so 100% on a 144 dpi screen gives scale 1.5. Whole page
    // takes the smaller fit: a room of 800 by 900 and a page of 400 by 600 give min(2.0, 924 /
    // 600) = 1.54.
    double scale = m_percent / 100.0 * logicalDpiX() / 96.0;
    if (m_zoomMode == ZoomMode::PageWidth) scale = room.width() / page.width();
    if (m_zoomMode == ZoomMode::WholePage)
        scale = std::min(room.width() / page.width(), (room.height() + 24) / page.height());
    m_view->setScale(scale);
}

void ReportPreview::cboZoomChanged(int index) {
    const int value = m_cboZoom->itemData(index).toInt();
    m_zoomMode = value == kPageWidth   ? ZoomMode::PageWidth
                 : value == kWholePage ? ZoomMode::WholePage
                                       : ZoomMode::Percent;
    // Only percent items update m_percent, so after a fitting zoom, setZoomMode(Percent) returns
    // to the last percent chosen.
    if (value > 0) m_percent = value;
    applyZoom();
}

// The fitting zooms follow the room the page has, which is known only once the viewport is laid out.
bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // Percent zoom doesn't depend on the viewport, so resizes leave it alone.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoomMode != ZoomMode::Percent)
        applyZoom();
    return QMainWindow::eventFilter(watched, event);
}

// Continues after the last hit, matching primitive text without regard to case: with the hit at
// page index 2, primitive 5, it checks page 2 from primitive 6, then later pages from 0. A hit is
// stored, shown, highlighted and scrolled into view. A miss resets the search to the first page
// and returns false. Empty text returns false without touching the state.
bool ReportPreview::findNext(const QString& text) {
    if (text.isEmpty()) return false;
    for (int pageIndex = m_searchPage; pageIndex < pageCount(); ++pageIndex) {
        const auto& prims = m_report.pages[size_t(pageIndex)].primitives;
        const int start = pageIndex == m_searchPage ? m_searchPrimitive + 1 : 0;
        for (int i = start; i < int(prims.size()); ++i) {
            if (!prims[size_t(i)].text.contains(text, Qt::CaseInsensitive)) continue;
            m_searchPage = pageIndex;
            m_searchPrimitive = i;
            setCurrentPage(pageIndex + 1);
            m_view->setHighlight(prims[size_t(i)].rect);
            const QRect hit = m_view->highlightOnScreen();
            // A 50 pixel margin across, and the hit's height plus 50 down, keep some context
            // around the hit.
            m_scroll->ensureVisible(hit.center().x(), hit.center().y(), 50, hit.height() + 50);
            return true;
        }
    }
    // The next search starts again from the first page.
    m_searchPage = 0;
    m_searchPrimitive = -1;
    return false;
}

void ReportPreview::actFindNextTriggered() {
    const QString text = m_edtFind->text();
    if (text.isEmpty()) return;
    // A miss is reported through reportUi, and the next Find next starts over from the first page.
    if (!findNext(text)) reportUi().message(this, tr("Find"), tr("\"%1\" was not found.").arg(text));
}

void ReportPreview::actPrintTriggered() {
    // Print failures raised as ReportError become a message instead of escaping the slot.
    try {
        printWithDialog(m_report, this);
    } catch (const ReportError& e) {
        reportUi().message(this, tr("Print"), e.message());
    }
}

void ReportPreview::exportAs(const QString& caption, const QString& extension, const QString& filter,
                             void (*writer)(const PreparedReport&, const QString&)) {
    // The suggested name is the title, or "report" when there is none, plus the extension.
    const QString suggested =
        (m_report.title.isEmpty() ? QStringLiteral("report") : m_report.title) + QLatin1Char('.') + extension;
    QString path = reportUi().saveFileName(this, tr("Export to %1").arg(caption), suggested, filter);
    // Nothing is written when the chosen path is empty.
    if (path.isEmpty()) return;
    // The extension is added only when the name has none: "out" becomes "out.pdf", while "out.v2"
    // is kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + extension;
    try {
        writer(m_report, path);
        statusBar()->showMessage(tr("Exported to %1").arg(path));
    } catch (const ReportError& e) {
        reportUi().message(this, tr("Export"), e.message());
    }
}

}  // namespace reportengine
