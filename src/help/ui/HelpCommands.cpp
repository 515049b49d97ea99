/*
 * Carries out the Help menu commands: opening help topics and the search page, web pages, a
 * feedback mail, and the About and tip dialogs. Both tip commands run through one helper that
 * loads the start-up switch and the next tip from the settings into the tip dialog, runs it,
 * writes the user's choice back, saves the user options at once and shows any notices that saving
 * produced.
 */
#include "help/ui/HelpCommands.h"

#include "help/Feedback.h"
#include "help/ui/About.h"
#include "help/ui/TipOfTheDay.h"
#include "platform/Services.h"
#include "settings/Config.h"
#include "updates/Maker.h"
#include "util/Help.h"
#include "util/Launch.h"
#include "util/Prompts.h"

namespace {
void showTipsAndKeepTheChoice(QWidget* owner, TConfig& config, TTipOfTheDayDlg& tips) {
    tips.ShowAtStartup = config.ShowTips;
    tips.StartingTip = config.StartingTip;
    tips.Execute(owner);
    config.ShowTips = tips.ShowAtStartup;
    // The tip number is stored in the settings as a 16-bit value.
    config.StartingTip = static_cast<uint16_t>(tips.StartingTip);
    config.SaveUserOptions();
    // Each notice taken from the settings after saving is shown in its own message box, with a
    // warning icon when it is flagged as a warning.
    for (const SettingsNotice& notice : config.TakeNotices())
        prompts().messageBox(owner, notice.text, notice.caption, notice.warning ? mb::MB_ICONWARNING : mb::MB_OK);
}
}  // namespace

void KeywordSearch() { helpService().showSearch(QString()); }

void CommonQuestions() { ShowHelpTopic(HelpTopic::CommonQuestions); }

void PresenzoOnTheWeb() { OpenInternetAddress(ProductPageAddress, false); }

void GettingStartedVideo() { OpenInternetAddress(VideoPageAddress, false); }

void EmailFeedback(QWidget* owner) {
    QString message;
    // A cancelled prompt or an empty message sends nothing and shows no warning.
    if (!prompts().inputText(owner, QStringLiteral("Enter Message"),
                             QStringLiteral("What is the query or comment you would like to send?"), message))
        return;
    if (message.isEmpty()) return;
    // The warning is shown only when the launcher reports that nothing opened the mail address.
    if (platform::launcher().open(FeedbackMailAddress(message))) return;
    prompts().messageBox(owner, FeedbackNotSentText(), QStringLiteral("Warning"), mb::MB_OK | mb::MB_ICONWARNING);
}

void ShowAboutBox(QWidget* owner, const TConfig& config) {
    // The box lives on the stack, uses the font from the settings and is destroyed once exec
    // returns.
    TAboutBox box(config.Font, owner);
    box.exec();
}

void ShowTipsAtStartup(QWidget* owner, TConfig& config, TTipOfTheDayDlg& tips) {
    if (config.ShowTips) showTipsAndKeepTheChoice(owner, config, tips);
}

void TipOfTheDay(QWidget* owner, TConfig& config, TTipOfTheDayDlg& tips) {
    showTipsAndKeepTheChoice(owner, config, tips);
}
