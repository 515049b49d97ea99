/*
 * Runs the update check inside a download window, then reports the outcome in a message box whose
 * icon follows the outcome's caption. When a newer version is found, it offers to open the product
 * page.
 */
#include "updates/ui/UpdateCommands.h"

#include <memory>

#include "settings/Config.h"
#include "updates/Maker.h"
#include "updates/ui/fDownloadDialog.h"
#include "util/Launch.h"
#include "util/Messages.h"
#include "util/Prompts.h"

void CheckForUpdate(QWidget* owner, const TConfig& config, const std::function<void(TfrmDownloadDialog&)>& onWindow,
                    const UpdateCheckLimits& limits) {
    UpdateCheckOutcome outcome;
    {
        // The window lives only in this block, so it is destroyed before any message box appears;
        // the callback that captures it is used only while the check runs.
        auto window = std::make_unique<TfrmDownloadDialog>(owner);
        if (onWindow) onWindow(*window);
        outcome = CheckForUpdateWith(
            *window->HTTP, config.UpdateServer, config.MachineDataPath + "pz.ini",
            [&window] { window->ShowProgress(); }, limits);
        window->close();
    }
    const int icon = outcome.caption() == QLatin1String("Information") ? mb::MB_ICONINFORMATION : mb::MB_ICONWARNING;
    prompts().messageBox(owner, outcome.text(), outcome.caption(), mb::MB_OK | icon);
    // Only a NewVersion outcome goes on to the question; every other ending stops after its box.
    if (outcome.kind != UpdateCheckOutcome::NewVersion) return;
    const QString question = QStringLiteral("Would you like to open the Presenzo web page to get version %1?")
                                 .arg(VersionShownText(outcome.reading));
    if (ConfirmMessage(question, mb::MB_YESNO) == mb::IDYES) OpenInternetAddress(ProductPageAddress, false);
}
