/*
 * Turns a transfer's start, progress, end and status events into the download window's text and
 * bar values.
 */
#include "updates/DownloadProgress.h"

void DownloadProgress::Start() { text = QStringLiteral("Loading"); }

void DownloadProgress::WorkBegin(qint64 total) {
    position = 0;
    maximum = total;
    if (total > 0) text = QStringLiteral("Transfering: ") + QString::number(total);
}

void DownloadProgress::Work(qint64 count) {
    // An unknown size (WorkBegin got 0) leaves the bar where it is and shows only the byte count.
    if (maximum < 1) {
        text = QString::number(count) + QStringLiteral(" bytes.");
        return;
    }
    text = QString::number(count) + QStringLiteral(" bytes of ") + QString::number(maximum) + QStringLiteral(" bytes.");
    position = count;
}

void DownloadProgress::WorkEnd() {
    text = QStringLiteral("Done");
    position = 0;
}

void DownloadProgress::Status(const QString& statusText) { text = statusText; }
