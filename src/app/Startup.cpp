#include "app/Startup.h"

#include <memory>

#include "app/PresenzoApplication.h"
#include "app/fMain.h"
#include "app/fSplash.h"
#include "board/ui/BoardPage.h"
#include "data/fDM.h"
#include "help/ui/HelpViewer.h"
#include "platform/RunningMarker.h"
#include "settings/Config.h"
#include "widgets/WidgetPrompts.h"

int RunPresenzo(int argc, char** argv) {
    // Other programs look for this marker to know Presenzo runs; a second copy simply joins it.
    platform::RunningMarker marker;

    PresenzoApplication app(argc, argv);
    InstallTerminateHandler();
    installWidgetPrompts();

    auto splash = std::make_unique<TfrmSplash>();
    splash->showNow();
    PresenzoApplication::applyProgramDefaults();

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TDM> dm;
    try {
        form = std::make_unique<TForm1>();
        dm = std::make_unique<TDM>(form->Config());
        form->setDataModule(dm.get());
        installHelp(form->Config().AppPath);
    } catch (...) {
        splash.reset();
        ReportUncaughtError(DescribeError(std::current_exception()));
        return 1;
    }
    splash.reset();

    // The window comes first: a database another workstation holds locked is waited for with the
    // window up, saying so. With security on nobody is logged in: logging in is the command's job.
    // The tip of the day comes once the start has said what it had to say.
    form->show();
    QObject::connect(&form->page(), &BoardPage::startFinished, form.get(), [window = form.get()](bool connected) {
        if (connected) window->SecurityNoticeAtStart();
        window->ShowTipsAtStartup();
    });
    form->page().startConnecting();
    const int exitCode = PresenzoApplication::exec();

    // The data module goes first: it writes the exit record while the settings still exist.
    form->setDataModule(nullptr);
    dm.reset();
    form.reset();
    return exitCode;
}
