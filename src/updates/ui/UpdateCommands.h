#pragma once

#include <functional>

class QWidget;
class TConfig;
class TfrmDownloadDialog;

// "Check for New Version": asks the update server for the newest version through a download window
// and tells the user what it found. When a newer version is announced the user may open the
// product page; nothing is downloaded or run. onWindow, when given, sees the window before it is used.
void CheckForUpdate(QWidget* owner, const TConfig& config,
                    const std::function<void(TfrmDownloadDialog&)>& onWindow = {});
