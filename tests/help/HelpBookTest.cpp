/*
 * Tests the built help book and the help plumbing around it. The fixture opens HelpBook from the
 * build's help folder with a fresh temporary working folder for each test. Topic tests combine the
 * numbers in HelpTopic::All with numbers scraped from the program's sources, and every one must
 * open its own page. Other tests check links, the contents tree, full-text search, the printed
 * manual, the HelpWindow's navigation, the F1 event filter and how the help folder is found. The
 * F1 test swaps in a recording HelpService and resets it to nullptr at the end, so later tests do
 * not see it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QHelpSearchResult>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "help/HelpFiles.h"
#include "help/ui/HelpBook.h"
#include "help/ui/HelpViewer.h"
#include "help/ui/HelpWindow.h"
#include "util/Help.h"

namespace {
// Ends in a slash because file names are appended to it directly.
const QString kHelpDir = QStringLiteral(PRESENZO_HELP_DIR "/");

// An unreadable file yields empty text, so it adds no topics.
QString readSource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Topic numbers written as plain numbers in the program's calls and its windows' topic constants
// (the shared ones come from HelpTopic).
QSet<int> literalTopicsInSources() {
    // The first alternative captures a number written straight into ShowHelpTopic, showTopic or
    // helpRequested, or as SetHelpTopic's second argument. The second captures assignments to any
    // name containing HelpTopic. For example, "SetHelpTopic(this, 70)" gives 70 in group 1 and
    // "kReportsHelpTopic = 250" gives 250 in group 2. Topics passed as named constants are not
    // matched; they come from HelpTopic::All instead.
    static const QRegularExpression call(QStringLiteral(
        R"((?:ShowHelpTopic\s*\(|SetHelpTopic\s*\([^,()]+,|showTopic\s*\(|helpRequested\s*\()\s*(\d+)\s*\)|)"
        R"(\b\w*HelpTopic\w*\s*=\s*(\d+))"));
    QSet<int> topics;
    QDirIterator it(QStringLiteral(PRESENZO_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        for (auto m = call.globalMatch(readSource(it.next())); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // Only one group is filled in each match, so whichever captured is used.
            topics.insert((match.hasCaptured(1) ? match.captured(1) : match.captured(2)).toInt());
        }
    return topics;
}

// The built help book, opened from a working copy of the test's own.
class HelpBookTest : public ::testing::Test {
protected:
    // Each test opens its own copy, so the search index and state it builds do not leak between
    // tests. A failed open stops the test and reports the book's error.
    void SetUp() override {
        book = std::make_unique<HelpBook>(kHelpDir, work.path());
        ASSERT_TRUE(book->isOpen()) << book->error().toStdString();
    }
    // pageData gives empty bytes for a page that is not in the book, which the link test relies
    // on.
    QString pageText(const QUrl& url) const { return QString::fromUtf8(book->pageData(url)); }

    QTemporaryDir work;
    std::unique_ptr<HelpBook> book;
};
}  // namespace

TEST_F(HelpBookTest, EveryTopicTheProgramUsesOpensAPageOfItsOwn) {
    // Checks that both sources of topics hold the numbers expected of them before their union is
    // used.
    QSet<int> topics(std::begin(HelpTopic::All), std::end(HelpTopic::All));
    for (int named : {60, 70, 80, 100, 230, 240, 270, 280, 290, 300}) EXPECT_TRUE(topics.contains(named)) << named;
    const QSet<int> written = literalTopicsInSources();
    for (int expected : {230, 240, 250, 270, 280, 290}) EXPECT_TRUE(written.contains(expected)) << expected;
    topics.unite(written);
    QSet<QString> pages;
    for (int topic : topics) {
        const QUrl url = book->topicUrl(topic);
        ASSERT_TRUE(url.isValid()) << "no page for topic " << topic;
        const QString text = pageText(url);
        EXPECT_TRUE(text.contains("<h1>")) << topic << " " << url.toString().toStdString();
        pages.insert(url.fileName());
    }
    // Counting distinct file names against the topic count catches two topics that share a page.
    EXPECT_EQ(pages.size(), topics.size()) << "two topics share a page";
    EXPECT_EQ(book->topicUrl(60).fileName(), "options.html");
    EXPECT_EQ(book->topicUrl(280).fileName(), "change-password.html");
    EXPECT_EQ(book->topicUrl(300).fileName(), "faq.html");
    // The reports window's "Report Designer" and "Custom reporting".
    EXPECT_EQ(book->topicUrl(250).fileName(), "report-designer.html");
    EXPECT_EQ(book->topicUrl(270).fileName(), "custom-reporting.html");
    // A topic number with no page gives an invalid URL.
    EXPECT_FALSE(book->topicUrl(61).isValid());
}

// The page F1 opens for each window (the windows' own tests check which topic each one names).
TEST_F(HelpBookTest, EachWindowsTopicOpensItsPage) {
    const struct {
        const char* window;
        int topic;
        const char* page;
    } cases[] = {
        {"main window", HelpTopic::Board, "board.html"},
        {"log-in", HelpTopic::Security, "security.html"},
        {"options", HelpTopic::Options, "options.html"},
        {"data manager", HelpTopic::DataManager, "data-manager.html"},
        {"import wizard", HelpTopic::ImportCsv, "import.html"},
        {"reports window", HelpTopic::ReportsWindow, "reports-window.html"},
        {"report designer", HelpTopic::ReportDesigner, "report-designer.html"},
        {"change password", HelpTopic::ChangePassword, "change-password.html"},
        {"messages", HelpTopic::Messages, "messages.html"},
        {"about", HelpTopic::About, "updates.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(book->topicUrl(c.topic).fileName(), c.page) << c.window;
}

TEST_F(HelpBookTest, EveryLinkInsideTheBookLeadsToAPageOfIt) {
    // Capture stops at '#', so a link to a place within a page is checked as a link to that page.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)"));
    // Lists every HTML file of the first registered documentation. The floor of 20 catches a book
    // that was built nearly empty.
    const QList<QUrl> files =
        book->engine()->files(book->engine()->registeredDocumentations().first(), QString(), "html");
    ASSERT_GE(files.size(), 20);
    QStringList broken;
    for (const QUrl& page : files) {
        for (auto m = href.globalMatch(pageText(page)); m.hasNext();) {
            const QUrl target = page.resolved(QUrl(m.next().captured(1)));
            if (book->pageData(target).isEmpty()) broken << page.fileName() + " -> " + target.toString();
        }
    }
    EXPECT_TRUE(broken.isEmpty()) << broken.join('\n').toStdString();
}

TEST_F(HelpBookTest, TheContentsListEveryChapter) {
    QHelpContentModel* contents = book->engine()->contentModel();
    // The content model is filled asynchronously, so if it is still empty the test waits up to 20
    // s for contentsCreated.
    if (contents->rowCount() == 0) {
        QSignalSpy created(contents, &QHelpContentModel::contentsCreated);
        ASSERT_TRUE(created.wait(20000));
    }
    // One top entry for the whole book, with the chapters as its children.
    ASSERT_EQ(contents->rowCount(), 1);
    const QModelIndex top = contents->index(0, 0);
    EXPECT_EQ(contents->data(top, Qt::DisplayRole).toString(), "Presenzo");
    QStringList chapters;
    for (int r = 0; r < contents->rowCount(top); ++r)
        chapters << contents->data(contents->index(r, 0, top), Qt::DisplayRole).toString();
    for (const char* chapter : {"Getting started", "The in/out board", "Log-in and security levels",
                                "The Options dialog", "Reporting", "The Data Manager", "Common questions"})
        EXPECT_TRUE(chapters.contains(chapter)) << chapter;
}

TEST_F(HelpBookTest, TheSearchFindsPasswords) {
    QHelpSearchEngine* search = book->engine()->searchEngine();
    // The spy is attached before reindexing starts, so a quick indexingFinished is not missed.
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    search->reindexDocumentation();
    ASSERT_TRUE(indexed.wait(60000));
    QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
    search->search("password");
    ASSERT_TRUE(searched.wait(30000));
    ASSERT_GT(search->searchResultCount(), 0);
    QStringList found;
    for (const QHelpSearchResult& r : search->searchResults(0, search->searchResultCount()))
        found << r.url().fileName();
    EXPECT_TRUE(found.contains("change-password.html")) << found.join(", ").toStdString();
    EXPECT_TRUE(found.contains("security.html")) << found.join(", ").toStdString();
}

TEST_F(HelpBookTest, AMissingBookSaysWhy) {
    QTemporaryDir emptyProgram, otherWork;
    // An empty program folder holds no collection file, and the error must name the file it looked
    // for.
    HelpBook missing(emptyProgram.path() + "/", otherWork.path());
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(missing.error().contains("Presenzo.qhc")) << missing.error().toStdString();
    EXPECT_FALSE(missing.topicUrl(60).isValid());
}

TEST(UserManualTest, ThePrintedManualHoldsTheWholeBook) {
    const QString pdf = kHelpDir + UserManualName;
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
    QProcess toText;
    // The external tool writes the PDF's text to standard output ("-"), marking each page break
    // with a form feed.
    toText.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(toText.waitForFinished(60000));
    const QString text = QString::fromUtf8(toText.readAllStandardOutput());
    for (const char* heading : {"User Manual", "Getting started", "Changing your password", "The Options dialog",
                                "The report designer", "Backup, restore and repair", "Common questions"})
        EXPECT_TRUE(text.contains(heading)) << heading;
    EXPECT_GE(text.count('\f'), 21);  // a title page and one page at least for each chapter
}

TEST_F(HelpBookTest, TheWindowShowsTopicsAndTheSearchPage) {
    // showTopic also shows the window, as a top-level window with no parent.
    HelpWindow window(*book);
    window.showTopic(70);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Presenzo Help");
    EXPECT_EQ(window.parent(), nullptr);
    // Topic 70 is a sub-page of the options chapter, checked both by file name and by its rendered
    // text.
    EXPECT_EQ(window.browser->source().fileName(), "options-schedule.html");
    EXPECT_TRUE(window.browser->toPlainText().contains("Appointment Time Period"));
    window.showTopic(12345);  // no such topic: the first page
    EXPECT_EQ(window.browser->source().fileName(), "index.html");
    // An empty query still switches to the search tab.
    window.showSearch(QString());
    EXPECT_EQ(window.tabs->currentWidget()->objectName(), "tsSearch");
}

TEST_F(HelpBookTest, FollowingALinkOpensItsPage) {
    HelpWindow window(*book);
    window.showTopic(300);
    ASSERT_EQ(window.browser->source().fileName(), "faq.html");
    // Emitting the signal directly acts like clicking a relative link. The browser must load it
    // and enable Back, which then returns to the FAQ.
    emit window.browser->anchorClicked(QUrl("change-password.html"));
    EXPECT_EQ(window.browser->source().fileName(), "change-password.html");
    EXPECT_TRUE(window.btnBack->isEnabled());
    QTest::mouseClick(window.btnBack, Qt::LeftButton);
    EXPECT_EQ(window.browser->source().fileName(), "faq.html");
}

namespace {
// Records each topic asked for, and -1 for a search, instead of opening help.
class RecordingHelp : public HelpService {
public:
    explicit RecordingHelp(QList<int>* t) : topics(t) {}
    void showTopic(int topic) override { topics->append(topic); }
    void showSearch(const QString&) override { topics->append(-1); }
    QList<int>* topics;
};
}  // namespace

TEST(HelpKeyTest, F1OpensTheTopicOfThePartWithTheFocus) {
    QList<int> topics;
    setHelpService(std::make_unique<RecordingHelp>(&topics));
    HelpKeyFilter filter;
    // Installed on the application so it sees F1 presses in any widget.
    qApp->installEventFilter(&filter);
    QWidget window;
    // The window names topic 60 and the tab page names 70. The first line edit sits inside the tab
    // page and the second directly in the window, so F1 should take the nearest ancestor's topic:
    // 70, then 60.
    SetHelpTopic(&window, 60);
    QTabWidget pages(&window);
    auto* schedule = new QWidget;
    SetHelpTopic(schedule, 70);
    auto* box = new QLineEdit(schedule);
    pages.addTab(schedule, "Schedule");
    auto* plain = new QLineEdit(&window);
    plain->move(0, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F1);
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_F1);
    // Shift+F1 records nothing, so the list ends with exactly two topics.
    QTest::keyClick(plain, Qt::Key_F1, Qt::ShiftModifier);  // not help
    EXPECT_EQ(topics, (QList<int>{70, 60}));
    qApp->removeEventFilter(&filter);
    // Clears the global service so later tests do not record into this list.
    setHelpService(nullptr);
}

TEST(HelpFolderTest, AnInstalledProgramReadsTheSharedBookElseTheOneBesideIt) {
    QTemporaryDir root;
    const QString program = root.path() + "/bin/";
    QDir().mkpath(program);
    // With no shared folder present, the book beside the program is used.
    EXPECT_EQ(HelpBookFolder(program), program + "help/");
    EXPECT_EQ(UserManualFile(program), program + "help/UserManual-en.pdf");
    QDir().mkpath(root.path() + "/share/presenzo/help");
    EXPECT_EQ(HelpBookFolder(program), program + "help/");  // a folder without the book is not one
    // Creating an empty collection file is enough for the shared folder, two levels up from bin,
    // to be chosen.
    QFile(root.path() + "/share/presenzo/help/Presenzo.qhc").open(QIODevice::WriteOnly);
    EXPECT_EQ(HelpBookFolder(program), root.path() + "/share/presenzo/help/");
}

TEST_F(HelpBookTest, TheContentsMarkThePageShown) {
    HelpWindow window(*book);
    // Waits for the asynchronously built contents before showing topics, so the tree has entries
    // to select.
    QHelpContentModel* contents = book->engine()->contentModel();
    if (contents->rowCount() == 0) {
        QSignalSpy created(contents, &QHelpContentModel::contentsCreated);
        ASSERT_TRUE(created.wait(20000));
    }
    window.showTopic(280);
    auto* tree = window.findChild<QTreeView*>("tvContents");
    ASSERT_NE(tree, nullptr);
    // The tree's current entry follows the page shown, and it changes again on the next topic.
    EXPECT_EQ(tree->currentIndex().data(Qt::DisplayRole).toString(), "Changing your password");
    window.showTopic(60);
    EXPECT_EQ(tree->currentIndex().data(Qt::DisplayRole).toString(), "The Options dialog");
}
