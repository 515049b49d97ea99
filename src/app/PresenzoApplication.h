#pragma once

#include <QApplication>
#include <exception>

// The application object. Errors that no command handler caught end up here and are shown in the
// crash dialog instead of ending the program silently.
class PresenzoApplication : public QApplication {
    Q_OBJECT
public:
    PresenzoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Sets the application's name (never a display name, which Qt would add to every caption),
    // the default font face (with stand-ins for faces this system lacks) and the help file name.
    static void applyProgramDefaults();
};

// The text of an error caught in flight, for the crash dialog.
QString DescribeError(std::exception_ptr error);

// Shows the crash dialog for an error no handler caught (nothing when there is no application).
void ReportUncaughtError(const QString& text);

// Shows uncaught errors from std::terminate in the crash dialog before the process ends.
void InstallTerminateHandler();
