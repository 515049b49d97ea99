/*
 * Builds the help window: Contents, Index and Search tabs made from the help engine's own widgets,
 * beside a HelpBrowser that draws qthelp pages from the book's data and sends other links to the
 * system browser. Every way of choosing a page ends in showPage, which sets the browser's source;
 * the browser's sourceChanged then selects the matching entry in the contents. When the book
 * failed to open, no tabs are built and its error is shown above an empty browser. showTopic and
 * showSearch come from the help service and finish in bringToFront.
 */
#include "help/ui/HelpWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "help/ui/HelpBook.h"
#include "util/Launch.h"

namespace {
// The entry of the contents that shows this page.
QModelIndex contentsEntryOf(QHelpContentModel* model, const QUrl& page, const QModelIndex& parent = {}) {
    // Searches depth first in row order and compares only URL paths, so a page's entry is found
    // whatever fragment the URL carries; the first match wins.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex entry = model->index(row, 0, parent);
        const QHelpContentItem* item = model->contentItemAt(entry);
        if (item && item->url().path() == page.path()) return entry;
        const QModelIndex inside = contentsEntryOf(model, page, entry);
        if (inside.isValid()) return inside;
    }
    return {};
}
}  // namespace

HelpBrowser::HelpBrowser(const HelpBook& book, QWidget* parent) : QTextBrowser(parent), m_book(book) {
    setObjectName(QStringLiteral("browser"));
    // With the browser's own link handling off, every click goes through followLink.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() == QLatin1String("qthelp")) return m_book.pageData(name);
    return QTextBrowser::loadResource(type, name);
}

void HelpBrowser::followLink(const QUrl& url) {
    const QUrl target = source().resolved(url);
    if (target.scheme() == QLatin1String("qthelp"))
        setSource(target);
    else
        OpenInternetAddress(target.toString(), false);
}

HelpWindow::HelpWindow(HelpBook& book) : QWidget(nullptr, Qt::Window), m_book(book) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Presenzo Help"));
    // The help window is left out when Qt decides whether closing the last window quits the
    // program.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(980, 680);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    browser = new HelpBrowser(book, this);
    lblMissing = new QLabel(this);
    lblMissing->setObjectName(QStringLiteral("lblMissing"));
    lblMissing->setWordWrap(true);
    lblMissing->hide();

    // The tab pages use the engine, so they exist only for an open book; showTopic and showSearch
    // check the tab count for this reason.
    if (book.isOpen()) {
        tabs->addTab(buildContentsPage(), QStringLiteral("Contents"));
        tabs->addTab(buildIndexPage(), QStringLiteral("Index"));
        tabs->addTab(buildSearchPage(), QStringLiteral("Search"));
    } else {
        lblMissing->setText(book.error());
        lblMissing->show();
    }

    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(tabs);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // buildToolBar connects to browser, so it must run after the browser is created.
    rightLayout->addWidget(buildToolBar());
    rightLayout->addWidget(lblMissing);
    rightLayout->addWidget(browser, 1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 700});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    // The first page is shown only for an open book; otherwise the browser stays empty.
    if (book.isOpen()) showPage(book.homeUrl());
}

QWidget* HelpWindow::buildToolBar() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto tool = [this, layout](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        layout->addWidget(b);
        return b;
    };
    btnBack = tool("btnBack", tr("Back"), QStyle::SP_ArrowBack);
    btnForward = tool("btnForward", tr("Forward"), QStyle::SP_ArrowForward);
    btnHome = tool("btnHome", tr("Contents page"), QStyle::SP_DirHomeIcon);
    layout->addStretch();
    // The arrows stay disabled until the browser reports history to move through.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    connect(btnBack, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(btnHome, &QToolButton::clicked, this, [this] { showPage(m_book.homeUrl()); });
    connect(browser, &QTextBrowser::backwardAvailable, btnBack, &QToolButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btnForward, &QToolButton::setEnabled);
    return bar;
}

QWidget* HelpWindow::buildContentsPage() {
    // The contents widget belongs to the engine, and its model is filled in the background.
    QHelpContentWidget* contents = m_book.engine()->contentWidget();
    contents->setObjectName(QStringLiteral("tvContents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);
    const auto markShownPage = [this, contents](const QUrl& page) {
        const QModelIndex at = contentsEntryOf(m_book.engine()->contentModel(), page);
        if (!at.isValid()) return;
        contents->scrollTo(at);
        contents->setCurrentIndex(at);
    };
    connect(browser, &QTextBrowser::sourceChanged, this, markShownPage);
    // The contents are read in the background: open the chapters once they are there.
    connect(m_book.engine()->contentModel(), &QHelpContentModel::contentsCreated, this,
            [this, contents, markShownPage] {
                // Only the top level is opened, then the entry of the page already showing is
                // selected, because it could not be found before the model was filled.
                contents->expandToDepth(0);
                markShownPage(browser->source());
            });
    return contents;
}

QWidget* HelpWindow::buildIndexPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    edtIndex = new QLineEdit(page);
    edtIndex->setObjectName(QStringLiteral("edtIndex"));
    edtIndex->setPlaceholderText(tr("Type a word to find it in the index"));
    QHelpIndexWidget* index = m_book.engine()->indexWidget();
    index->setObjectName(QStringLiteral("lbIndex"));
    // The index list is filtered again on each keystroke.
    connect(edtIndex, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
    connect(edtIndex, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { showPage(link.url); });
    // When several pages share a keyword, the first one is shown without offering a choice.
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        if (!links.isEmpty()) showPage(links.first().url);
    });
    layout->addWidget(edtIndex);
    layout->addWidget(index);
    return page;
}

QWidget* HelpWindow::buildSearchPage() {
    QHelpSearchEngine* search = m_book.engine()->searchEngine();
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSearch"));
    auto* layout = new QVBoxLayout(page);
    QHelpSearchQueryWidget* query = search->queryWidget();
    query->setObjectName(QStringLiteral("searchQuery"));
    QHelpSearchResultWidget* results = search->resultWidget();
    results->setObjectName(QStringLiteral("searchResults"));
    connect(query, &QHelpSearchQueryWidget::search, search, [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::showPage);
    layout->addWidget(query);
    layout->addWidget(results, 1);
    // Starts building or updating the search index in the background; the index is kept beside the
    // working copy of the collection.
    search->scheduleIndexDocumentation();
    return page;
}

void HelpWindow::showPage(const QUrl& url) {
    // Invalid URLs are ignored, so an empty result from the book leaves the current page showing.
    if (url.isValid()) browser->setSource(url);
}

void HelpWindow::showTopic(int topic) {
    const QUrl url = m_book.topicUrl(topic);
    // A topic with no page falls back to the first page of the book.
    showPage(url.isValid() ? url : m_book.homeUrl());
    // Switches to the Contents tab, which is index 0, when tabs exist.
    if (tabs->count() > 0) tabs->setCurrentIndex(0);
    bringToFront();
}

void HelpWindow::showSearch(const QString& query) {
    // Search is tab index 2, and there are more than two tabs only for an open book; otherwise the
    // window is just brought to the front.
    if (tabs->count() > 2) {
        tabs->setCurrentIndex(2);
        QHelpSearchEngine* search = m_book.engine()->searchEngine();
        search->queryWidget()->setSearchInput(query);
        search->queryWidget()->setFocus();
        // An empty query only clears the field and focuses it, without running a search.
        if (!query.isEmpty()) search->search(query);
    }
    bringToFront();
}

// Over a modal window (the reports window, the data manager) the help window would be shown but
// take no input: it is then modal itself, until it is closed.
void HelpWindow::bringToFront() {
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    // Qt applies a modality change only while the window is hidden, so it is hidden here and shown
    // again below.
    if (windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    // A minimized window is restored before it is raised.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}
