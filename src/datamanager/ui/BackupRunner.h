#pragma once

#include <QString>
#include <functional>

#include "data/Backup.h"

class QWidget;

// Runs Work on a thread of its own while a window-modal progress window (objectName
// "BackupProgress", button "btnCancelBackup") shows how far it is; the window's thread goes on
// serving events meanwhile. Cancel makes the progress Work is given answer false. Rethrows what
// Work threw.
void RunWithProgress(QWidget* Parent, const QString& Caption, const QString& Label,
                     const std::function<void(const BackupProgress&)>& Work);
