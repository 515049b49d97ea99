/*
 * Installs one program-wide language: a translator fed by the language catalogue, Qt's own
 * translations when they load, and an application event filter that translates a program window
 * when a widget in it is shown. Only the instance in g_current is current. Install deletes it
 * before creating the next, and the destructor removes the translators it installed.
 */
#include "settings/ui/ProgramLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>
#include <QWidget>

#include "settings/Config.h"
#include "settings/LanguageCatalogue.h"
#include "settings/ui/WindowTexts.h"

namespace {
// QPointer turns null when the instance is deleted, so Current returns null after Uninstall.
QPointer<ProgramLanguage> g_current;

// Windows of the program have names; Qt's own dialogs, tool tips and pop-ups do not.
bool IsProgramWindow(const QWidget* window) {
    if (window->objectName().isEmpty()) return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::ToolTip && type != Qt::Popup;
}
}  // namespace

ProgramLanguage::ProgramLanguage(const QString& languageFile, const QString& languageName, QObject* parent)
    : QObject(parent), m_catalogue(std::make_shared<LanguageCatalogue>(languageFile)) {
    m_messages = std::make_unique<CatalogueTranslator>(m_catalogue);
    QCoreApplication::installTranslator(m_messages.get());
    const QString code = LanguageCode(languageName);
    if (!code.isEmpty()) {
        m_qt = std::make_unique<QTranslator>();
        // Qt's translations are installed only when a file for the language code loads; m_qtLoaded
        // lets the destructor remove only what was installed.
        m_qtLoaded = m_qt->load(QLocale(code), QStringLiteral("qt"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (m_qtLoaded) QCoreApplication::installTranslator(m_qt.get());
    }
    // Filtering on the application object lets Show events of every widget pass through
    // eventFilter.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ProgramLanguage::~ProgramLanguage() {
    if (m_qtLoaded) QCoreApplication::removeTranslator(m_qt.get());
    QCoreApplication::removeTranslator(m_messages.get());
}

void ProgramLanguage::Install(const TConfig& config) {
    Uninstall();
    const QString file = ProgramLanguageFile(config);
    if (file.isEmpty()) return;
    g_current = new ProgramLanguage(file, config.Language, QCoreApplication::instance());
}

void ProgramLanguage::Uninstall() { delete g_current.data(); }

ProgramLanguage* ProgramLanguage::Current() { return g_current.data(); }

bool ProgramLanguage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->property("languageApplied").toBool()) return false;
        QWidget* window = widget->window();
        if (IsProgramWindow(window)) TranslateWindowTexts(window, *m_catalogue);
    }
    return QObject::eventFilter(watched, event);
}
