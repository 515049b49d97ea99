#pragma once

#include <functional>

#include "updates/UpdateCheck.h"

class QWidget;
class TConfig;
class TfrmDownloadDialog;

// "Check for New Version": asks the update server for the newest version through a download window
// and tells the user what it found. When a newer version is announced the user may open the
// product page; nothing is downloaded or run. Every ending is said, within the limits (an answer of
// at most 64 KB, 30 seconds for the whole check). onWindow, when given, sees the window before it
// is used.
void CheckForUpdate(QWidget* owner, const TConfig& config,
                    const std::function<void(TfrmDownloadDialog&)>& onWindow = {},
                    const UpdateCheckLimits& limits = {});
