/*
 * Shows each notice that the settings object hands over in its own message box, with a warning
 * icon when the notice is a warning and a plain OK box otherwise.
 */
#include "widgets/SettingsNotices.h"

#include "settings/Config.h"
#include "util/Prompts.h"

void ShowSettingsNotices(TConfig& config, QWidget* owner) {
    for (const SettingsNotice& notice : config.TakeNotices())
        prompts().messageBox(owner, notice.text, notice.caption, notice.warning ? mb::MB_ICONWARNING : mb::MB_OK);
}
