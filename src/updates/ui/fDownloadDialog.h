#pragma once

#include <QDialog>

#include "updates/DownloadProgress.h"

class Downloader;
class QLabel;
class QProgressBar;
class QStatusBar;

// The small window that shows a transfer's progress: a progress bar over a one-panel status bar.
class TfrmDownloadDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownloadDialog(QWidget* owner = nullptr);
    ~TfrmDownloadDialog() override;

    Downloader* HTTP;
    QProgressBar* ProgressBar1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel;

    // Shows the window (not modal) centred on its owner, with "Loading" and the progress bar.
    void ShowProgress();
    const DownloadProgress& progress() const { return m_progress; }

    void HTTPWorkBegin(qint64 total);
    void HTTPWork(qint64 count);
    void HTTPWorkEnd();
    void HTTPStatus(const QString& text);

signals:
    // Every text the status panel shows, as it shows it.
    void StatusTextChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showProgressState();

    DownloadProgress m_progress;
};
