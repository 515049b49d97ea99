#include "app/PresenzoApplication.h"

#include <QFont>

#include "app/CrashDialog.h"
#include "util/Errors.h"

PresenzoApplication::PresenzoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PresenzoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportUncaughtError(DescribeError(std::current_exception()));
    }
    return false;
}

void PresenzoApplication::applyProgramDefaults() {
    // No display name: Qt would append it to every window's caption ("Warning — Presenzo"), and
    // the captions are the program's own texts.
    QApplication::setApplicationName(QStringLiteral("Quorvane Presenzo"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty("helpFile", QStringLiteral("Presenzo.chm"));
    // The program's faces are the Windows ones; elsewhere the closest installed faces stand in.
    for (const char* face : {"Segoe UI", "Tahoma"})
        QFont::insertSubstitutions(face, {"Noto Sans", "Cantarell", "DejaVu Sans", "Liberation Sans"});
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Segoe UI"));
    QApplication::setFont(font);
}

QString DescribeError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unknown error occurred.");
}

void ReportUncaughtError(const QString& text) {
    if (!QApplication::instance()) return;
    CrashDialog dialog(text);
    dialog.exec();
}

void InstallTerminateHandler() {
    std::set_terminate([] {
        ReportUncaughtError(DescribeError(std::current_exception()));
        std::abort();
    });
}
