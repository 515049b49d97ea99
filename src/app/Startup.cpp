#include "app/Startup.h"

#include <memory>

#include "app/LanguageTemplate.h"
#include "app/PresenzoApplication.h"
#include "app/fMain.h"
#include "app/fSplash.h"
#include "board/ui/BoardPage.h"
#include "data/fDM.h"
#include "help/ui/HelpViewer.h"
#include "platform/RunningMarker.h"
#include "settings/Config.h"
#include "util/Errors.h"
#include "util/Prompts.h"
#include "settings/ui/ProgramLanguage.h"
#include "widgets/WidgetPrompts.h"

namespace {
// The file named after --language-template, or an empty text when the option is not given.
QString LanguageTemplateFile(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--language-template") == 0) return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

// Writes the language template from windows no one sees.
int RunLanguageTemplateCommand(int argc, char** argv, const QString& file) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PresenzoApplication app(argc, argv);
    PresenzoApplication::applyProgramDefaults();
    return RunLanguageTemplate(file);
}
}  // namespace

int RunPresenzo(int argc, char** argv) {
    if (const QString file = LanguageTemplateFile(argc, argv); !file.isEmpty())
        return RunLanguageTemplateCommand(argc, argv, file);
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
        try {
            ProgramLanguage::Install(form->Config());
        } catch (const AppError& error) {
            prompts().messageBox(form.get(), error.message(), QStringLiteral("Warning"), mb::MB_ICONWARNING);
        }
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
