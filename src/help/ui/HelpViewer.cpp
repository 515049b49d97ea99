/*
 * Connects the help window to the program: HelpWindowService builds the help book, then the window
 * over it, on the first request for a topic or a search, and keeps both for later requests.
 * HelpKeyFilter, installed on the application, turns a plain F1 press into a topic request for the
 * focused widget. installHelp registers the service and installs the filter.
 */
#include "help/ui/HelpViewer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QWidget>

#include "help/ui/HelpBook.h"
#include "help/ui/HelpWindow.h"

HelpWindowService::HelpWindowService(QString programFolder, QString workFolder)
    : m_programFolder(std::move(programFolder)), m_workFolder(std::move(workFolder)) {}

HelpWindowService::~HelpWindowService() = default;

HelpBook& HelpWindowService::book() {
    // The book is built on first use, which copies its files; later calls reuse it even when it
    // failed to open.
    if (!m_book) m_book = std::make_unique<HelpBook>(m_programFolder, m_workFolder);
    return *m_book;
}

HelpWindow& HelpWindowService::window() {
    // The window needs the book, so the book is always made first.
    if (!m_window) m_window = std::make_unique<HelpWindow>(book());
    return *m_window;
}

void HelpWindowService::showTopic(int topic) { window().showTopic(topic); }

void HelpWindowService::showSearch(const QString& query) { window().showSearch(query); }

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only F1 with no modifier is taken; every other key event passes on to the normal handling.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // The focused widget decides the topic; the watched object is used only when nothing has the
    // focus.
    const QObject* from = QApplication::focusWidget();
    if (!from) from = watched;
    helpService().showTopic(HelpTopicFor(from));
    // Returning true consumes the key, so the focused widget never sees F1.
    return true;
}

void installHelp(const QString& programFolder) {
    const QString work = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    setHelpService(std::make_unique<HelpWindowService>(HelpBookFolder(programFolder), work));
    // The filter is parented to the application so it lives as long as the application; nothing is
    // installed when no application exists yet.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new HelpKeyFilter(app));
}
