// Pictures of the main windows in a language, for judging the translations by eye:
// app_language_gallery <Language> <folder>. Under an X server (xvfb-run) each picture also comes as
// a shot of the whole screen by `import`.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "TestServices.h"
#include "app/PresenzoApplication.h"
#include "app/WindowGallery.h"
#include "app/fMain.h"
#include "board/ui/BoardPage.h"
#include "data/DemoData.h"
#include "settings/Config.h"
#include "settings/ui/ProgramLanguage.h"
#include "util/Prompts.h"
#include "util/Translation.h"
#include "widgets/WidgetPrompts.h"

namespace {
void Save(QWidget* widget, const QString& folder, const QString& name) {
    // Ten rounds of events with 50 ms waits (about half a second) let layout, painting and the
    // board's connection settle before the picture is taken.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }
    // grab() renders only the widget itself; the screen shot below also shows the window frame and
    // whatever lies around it.
    widget->grab().save(folder + "/" + name + ".png");
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        QProcess::execute("import", {"-window", "root", folder + "/" + name + "-screen.png"});
}

void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // Only the files are copied, not subfolders; QFile::copy does not overwrite a file that
    // already exists.
    for (const QString& file : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + file, to + "/" + file);
}
}  // namespace

int main(int argc, char** argv) {
    PresenzoApplication app(argc, argv);
    // The application object comes first; fewer than two arguments (language and folder) end the
    // run with exit code 2.
    if (argc < 3) return 2;
    PresenzoApplication::applyProgramDefaults();
    // Real dialogs are installed so the warning captured at the end is an actual QMessageBox.
    installWidgetPrompts();
    const QString language = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    ScopedServices services;
    services.clock().now = QDateTime::currentDateTime();
    const QString data = services.system().app;
    CreateDemoDatabase(data + "/presenzo.mdb", services.clock().now);
    CopyFolder(PRESENZO_SOURCE_DIR "/resources/data/Languages", data + "/Languages");
    CopyFolder(PRESENZO_SOURCE_DIR "/resources/data/Reports", data + "/Reports");

    WindowGallery gallery;
    TForm1& main = gallery.mainWindow();
    // The language is set and installed before any window is shown, so every picture shows the
    // translated texts.
    main.Config().Language = language;
    ProgramLanguage::Install(main.Config());
    main.resize(1300, 820);
    main.move(20, 20);
    main.show();
    main.page().startConnecting();
    Save(&main, folder, "main-" + language);
    // Each window is made, shown, pictured and hidden. The unique_ptr destroys it at the end of
    // its round, so only one secondary window exists at a time.
    for (const char* name : {"frmConfig", "frmReports", "frmDataManager"}) {
        std::unique_ptr<QWidget> window = gallery.make(name);
        window->show();
        Save(window.get(), folder, QString(name) + "-" + language);
        window->hide();
    }
    // The message box below blocks in its own event loop. This timer is scheduled first, so it
    // fires inside that loop, pictures the modal box and closes it, and then messageBox returns.
    QTimer::singleShot(800, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            Save(box, folder, "warning-" + language);
            box->close();
        }
    });
    // The English message is the translation key; the path is filled in only after translation.
    prompts().messageBox(&main, TranslateText("%1 is not a valid path.").arg("/srv/share/board"), "Warning",
                         mb::MB_ICONWARNING);
    return 0;
}
