#pragma once

#include <QTextBrowser>
#include <QWidget>

class HelpBook;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

// Shows the pages of the help book, following links inside it; other links open in the browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(const HelpBook& book, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void followLink(const QUrl& url);

    const HelpBook& m_book;
};

// The help window: the book's contents, its index and a full-text search beside the page shown.
// It belongs to no other window of the program.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(HelpBook& book);

    void showTopic(int topic);
    void showSearch(const QString& query);
    void showPage(const QUrl& url);

    QTabWidget* tabs;
    QLineEdit* edtIndex;
    HelpBrowser* browser;
    QToolButton* btnBack;
    QToolButton* btnForward;
    QToolButton* btnHome;
    QLabel* lblMissing;

private:
    QWidget* buildContentsPage();
    QWidget* buildIndexPage();
    QWidget* buildSearchPage();
    QWidget* buildToolBar();
    void bringToFront();

    HelpBook& m_book;
};
