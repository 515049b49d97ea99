#pragma once

#include <QWidget>

// The window shown while the main window and the data module are built: borderless, white,
// 404 x 212 client pixels, centred on the screen.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 404;
    static constexpr int ClientHeight = 212;

    explicit TfrmSplash(QWidget* parent = nullptr);

    // Shows the window and paints it at once, before the event loop runs.
    void showNow();
};
