/*
 * Shows a prepared printout one page at a time in a scroll area, with a toolbar for moving between
 * pages and choosing a zoom. Every page change goes through setCurrentPage, which clamps the
 * number and calls showPage; showPage hands the page to the PageView, syncs the page box and
 * buttons, and reapplies the zoom. The fitting zooms depend on the viewport's size, so applyZoom
 * runs again on each viewport resize (through the event filter) and when the dialog is shown.
 */
#include "board/BoardPreview.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "reportengine/ui/PageView.h"

namespace {
// Zoom box item data: the fitting modes take negative values, so any positive value can be read as
// a percentage.
constexpr int PageWidthItem = -1;
constexpr int WholePageItem = -2;
constexpr int Border = 24;  // the page view's frame around the paper, both sides
}  // namespace

BoardPreview::BoardPreview(reportengine::PreparedReport printout, QWidget* parent)
    : QDialog(parent), m_printout(std::move(printout)) {
    setObjectName("frmPrintPreview");
    setWindowTitle(tr("Print preview"));
    setSizeGripEnabled(true);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("scrPreview");
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new reportengine::PageView(m_scroll);
    m_view->setObjectName("pbPreview");
    m_scroll->setWidget(m_view);
    // Viewport resizes reach eventFilter, which refits the page.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar must exist before showPage below, which updates its page box and buttons.
    layout->addWidget(buildToolBar());
    layout->addWidget(m_scroll, 1);

    // Starts at 90% of the parent's size (1200×800 gives 1080×720), or at a fixed size without a
    // parent.
    if (parent)
        resize(parent->size() * 0.9);
    else
        resize(1000, 720);
    showPage();
}

QWidget* BoardPreview::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("tbPreview");
    auto addNav = [&](const char* name, const QString& text, const QKeySequence& key, auto&& target) {
        QAction* action = bar->addAction(text, this, target);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        return action;
    };
    m_actFirst =
        addNav("actFirstPage", tr("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(1); });
    m_actPrior =
        addNav("actPriorPage", tr("Previous"), QKeySequence(Qt::Key_PageUp), [this] { setCurrentPage(m_page - 1); });
    m_spnPage = new QSpinBox(bar);
    m_spnPage->setObjectName("spnPage");
    // With no pages the range is still 1 to 1, so the box shows 1.
    m_spnPage->setRange(1, qMax(1, pageCount()));
    connect(m_spnPage, &QSpinBox::valueChanged, this, &BoardPreview::setCurrentPage);
    bar->addWidget(m_spnPage);
    m_lblPageCount = new QLabel(tr(" of %1 ").arg(pageCount()), bar);
    m_lblPageCount->setObjectName("lblPageCount");
    bar->addWidget(m_lblPageCount);
    m_actNext =
        addNav("actNextPage", tr("Next"), QKeySequence(Qt::Key_PageDown), [this] { setCurrentPage(m_page + 1); });
    m_actLast = addNav("actLastPage", tr("Last"), QKeySequence(Qt::CTRL | Qt::Key_End),
                       [this] { setCurrentPage(pageCount()); });
    bar->addSeparator();

    m_cboZoom = new QComboBox(bar);
    m_cboZoom->setObjectName("cboZoom");
    // The first item added becomes current before the signal is connected, so no change is
    // reported; it matches m_zoom's starting WholePage.
    m_cboZoom->addItem(tr("Whole page"), WholePageItem);
    m_cboZoom->addItem(tr("Page width"), PageWidthItem);
    for (int percent : {50, 75, 100, 150, 200}) m_cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    connect(m_cboZoom, &QComboBox::currentIndexChanged, this, &BoardPreview::cboZoomChange);
    bar->addWidget(m_cboZoom);
    return bar;
}

void BoardPreview::setCurrentPage(int page) {
    if (pageCount() == 0) return;
    // Out-of-range requests are pulled back in: PageDown on the last page asks for pageCount() +
    // 1, clamps to the current page and returns at the next check without redrawing.
    page = std::clamp(page, 1, pageCount());
    if (page == m_page) return;
    m_page = page;
    showPage();
}

void BoardPreview::showPage() {
    const bool hasPages = pageCount() > 0;
    m_view->setPage(hasPages ? &m_printout.pages[size_t(m_page - 1)] : nullptr);
    if (m_spnPage->value() != m_page) {
        // Blocks valueChanged so that setting the box does not call setCurrentPage again.
        const QSignalBlocker block(m_spnPage);
        m_spnPage->setValue(m_page);
    }
    m_actFirst->setEnabled(m_page > 1);
    m_actPrior->setEnabled(m_page > 1);
    m_actNext->setEnabled(m_page < pageCount());
    m_actLast->setEnabled(m_page < pageCount());
    applyZoom();
    m_scroll->verticalScrollBar()->setValue(0);
}

double BoardPreview::scale() const { return m_view->scale(); }

void BoardPreview::applyZoom() {
    if (pageCount() == 0) return;
    const QSizeF paper = m_printout.pages[size_t(m_page - 1)].size;
    const QSize room = m_scroll->viewport()->size() - QSize(Border, Border);
    // Fixed percentages are relative to 96 dpi: 100% on a 144-dpi screen gives 1.5. The fitting
    // modes replace this; room is the viewport less the frame, so an 824-pixel-wide viewport
    // leaves 800 and a page 800 wide fits at 1.0.
    double scale = m_percent / 100.0 * logicalDpiX() / 96.0;
    if (m_zoom == Zoom::PageWidth) scale = room.width() / paper.width();
    if (m_zoom == Zoom::WholePage) scale = qMin(room.width() / paper.width(), room.height() / paper.height());
    m_view->setScale(scale);
}

void BoardPreview::cboZoomChange(int index) {
    const int value = m_cboZoom->itemData(index).toInt();
    m_zoom = value == PageWidthItem ? Zoom::PageWidth : value == WholePageItem ? Zoom::WholePage : Zoom::Percent;
    // Only a positive value is a percentage; the fitting items leave m_percent as it was.
    if (value > 0) m_percent = value;
    applyZoom();
}

// The fitting zooms follow the room the page has, which is known once the viewport is laid out.
bool BoardPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) applyZoom();
    return QDialog::eventFilter(watched, event);
}

void BoardPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport has its final size once shown, so the fitting zooms are recomputed here before
    // the dialog is brought to the front.
    applyZoom();
    raise();
    activateWindow();
}
