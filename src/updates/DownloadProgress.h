#pragma once

#include <QString>
#include <QtGlobal>

// What the download window shows while a transfer runs: the status text and the progress bar.
struct DownloadProgress {
    QString text;
    qint64 position = 0;
    qint64 maximum = 0;

    void Start();                  // "Loading"
    void WorkBegin(qint64 total);  // "Transfering: " + total, when the size is known
    void Work(qint64 count);       // count + " bytes of " + maximum + " bytes.", or count + " bytes."
    void WorkEnd();                // "Done"
    void Status(const QString& statusText);
};
