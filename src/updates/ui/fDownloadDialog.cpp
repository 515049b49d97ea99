/*
 * A fixed-size dialog that stays on top, owns the Downloader and mirrors that Downloader's
 * progress. Each downloader signal is first passed to the progress record, and then the bar and
 * the status panel are redrawn from that record. ShowProgress makes the window visible, and
 * closing the window aborts any running transfer.
 */
#include "updates/ui/fDownloadDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "updates/Downloader.h"

TfrmDownloadDialog::TfrmDownloadDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmDownloadDialog"));
    setWindowTitle(QStringLiteral("Downloading..."));
    HTTP = new Downloader(this);
    HTTP->setObjectName(QStringLiteral("HTTP"));
    // The bar stays hidden until ShowProgress, so a window that is never shown never displays
    // progress.
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    layout->addWidget(StatusBar1);
    setFixedSize(360, 90);

    // Each handler updates m_progress first and then redraws from it, so the widgets always show
    // the record's current state.
    connect(HTTP, &Downloader::WorkBegin, this, &TfrmDownloadDialog::HTTPWorkBegin);
    connect(HTTP, &Downloader::Work, this, &TfrmDownloadDialog::HTTPWork);
    connect(HTTP, &Downloader::WorkEnd, this, &TfrmDownloadDialog::HTTPWorkEnd);
    connect(HTTP, &Downloader::Status, this, &TfrmDownloadDialog::HTTPStatus);
}

TfrmDownloadDialog::~TfrmDownloadDialog() = default;

void TfrmDownloadDialog::ShowProgress() {
    m_progress.Start();
    showProgressState();
    ProgressBar1->show();
    // The window is centred on its owner: with an owner centred at (640, 400), the top-left corner
    // of the 360 by 90 window goes to (460, 355).
    if (QWidget* owner = parentWidget()) move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
}

void TfrmDownloadDialog::HTTPWorkBegin(qint64 total) {
    m_progress.WorkBegin(total);
    showProgressState();
}

void TfrmDownloadDialog::HTTPWork(qint64 count) {
    m_progress.Work(count);
    showProgressState();
}

void TfrmDownloadDialog::HTTPWorkEnd() {
    m_progress.WorkEnd();
    showProgressState();
}

void TfrmDownloadDialog::HTTPStatus(const QString& text) {
    m_progress.Status(text);
    showProgressState();
}

void TfrmDownloadDialog::showProgressState() {
    // The bar counts in ints; sizes beyond them are shown in kilobytes.
    const int shift = m_progress.maximum > std::numeric_limits<int>::max() ? 10 : 0;
    // Example: a total of 3221225472 bytes (3 GiB) shifts to 3145728 kilobytes. The maximum is
    // kept at no less than 1, because a bar whose range is 0 to 0 shows a busy indicator instead
    // of a value.
    ProgressBar1->setMaximum(int(qMax<qint64>(m_progress.maximum >> shift, 1)));
    ProgressBar1->setValue(int(m_progress.position >> shift));
    // The signal fires only when the text changes, so repeated identical status reports are
    // announced once.
    if (StatusPanel->text() != m_progress.text) {
        StatusPanel->setText(m_progress.text);
        emit StatusTextChanged(m_progress.text);
    }
}

void TfrmDownloadDialog::closeEvent(QCloseEvent* event) {
    // Aborting first stops a transfer that is still running when the window closes.
    HTTP->Abort();
    ProgressBar1->hide();
    QDialog::closeEvent(event);
}
