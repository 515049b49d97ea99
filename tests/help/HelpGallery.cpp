// Draws the help window (a topic, the index and a search), the options dialog, the About box, the
// tip window and the download window into PNG files: help_gallery <folder>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "help/Tips.h"
#include "help/ui/About.h"
#include "help/ui/HelpBook.h"
#include "help/ui/HelpWindow.h"
#include "help/ui/TipOfTheDay.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"
#include "updates/ui/fDownloadDialog.h"

namespace {
// Output folder from the first command-line argument. save() writes every PNG into it.
QString g_folder;

// Runs a nested event loop for ms milliseconds so that pending layout and paint events are handled
// before a grab. Nothing ends it early.
void settle(int ms = 300) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows the widget, lets it settle, then renders it with grab() to <folder>/<name>.png. A failed
// write is reported on stderr but neither stops the run nor changes the exit code.
void save(QWidget& widget, const char* name) {
    widget.show();
    settle();
    const QString file = g_folder + "/" + name + ".png";
    if (!widget.grab().save(file)) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
}

// Blocks in a nested loop until sender emits the old-style SIGNAL or 30 seconds pass. A timeout is
// not reported, so the next grab may show an unfinished state.
void waitFor(QObject* sender, const char* signal) {
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: help_gallery <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    // Scratch folder for the help book's working files and the options dialog's data, removed when
    // main returns.
    QTemporaryDir work;

    HelpBook book(QStringLiteral(PRESENZO_HELP_DIR "/"), work.path());
    if (!book.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(book.error()));
        return 1;
    }
    HelpWindow window(book);
    window.resize(1100, 720);
    window.showTopic(60);
    save(window, "help-topic-options");
    window.showTopic(280);
    save(window, "help-topic-change-password");
    window.tabs->setCurrentIndex(1);
    window.edtIndex->setText("pass");
    save(window, "help-index");
    // The search needs a full index, so indexing is started and awaited before showSearch runs the
    // query, and the query's end is awaited before the grab.
    QHelpSearchEngine* search = book.engine()->searchEngine();
    search->reindexDocumentation();
    waitFor(search, SIGNAL(indexingFinished()));
    window.showSearch("password");
    waitFor(search, SIGNAL(searchingFinished(int)));
    save(window, "help-search-password");

    TConfig config;
    // DataPath points into the scratch folder and is created before the dialog is built.
    config.DataPath = work.path() + "/data/";
    QDir().mkpath(config.DataPath);
    TfrmConfig options(config, {});
    save(options, "options-schedule");
    options.PageControl1->setCurrentIndex(1);
    save(options, "options-general");

    TAboutBox about(config.Font, nullptr);
    save(about, "about");
    TTipOfTheDayForm tips(TipTexts(), 6, true, nullptr);
    save(tips, "tip-of-the-day");
    TfrmDownloadDialog download;
    download.ShowProgress();
    download.HTTPWorkBegin(2048);
    download.HTTPWork(1024);
    save(download, "download");
    return 0;
}
