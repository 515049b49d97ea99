#pragma once

class QWidget;
class TConfig;

// Shows what the settings object reported since the last call (unreadable files, bad values), each
// with its own text and caption.
void ShowSettingsNotices(TConfig& config, QWidget* owner);
