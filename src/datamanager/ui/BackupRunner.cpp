/*
 * Runs a job on a worker thread behind a window-modal progress dialog, and spins a local event
 * loop on the calling thread until that worker finishes. The job and the dialog share only two
 * atomics: the job writes percent and reads cancelled, the Cancel button sets cancelled, and a 50
 * ms timer copies percent to the bar. An exception the job throws is carried back and rethrown on
 * the calling thread.
 */
#include "datamanager/ui/BackupRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>

void RunWithProgress(QWidget* Parent, const QString& Caption, const QString& Label,
                     const std::function<void(const BackupProgress&)>& Work) {
    std::atomic<int> percent{0};
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;

    QProgressDialog dialog(Label, QString(), 0, 100, Parent);
    dialog.setObjectName(QStringLiteral("BackupProgress"));
    dialog.setWindowTitle(Caption);
    auto* cancel = new QPushButton(QCoreApplication::translate("BackupRunner", "Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancelBackup"));
    dialog.setCancelButton(cancel);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { cancelled = true; });

    // The lambda captures the locals by reference, which holds only because wait() below runs
    // before they go out of scope.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            Work([&](int done) {
                percent = done;
                return !cancelled.load();
            });
        } catch (...) {
            // failure is written only on the worker and read only after wait(), so wait() orders
            // the write before the read.
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Connected before start, so a job that ends before exec() is reached still has its queued
    // quit stop the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer shown;
    shown.setInterval(50);
    QObject::connect(&shown, &QTimer::timeout, &dialog, [&] { dialog.setValue(percent.load()); });
    worker->start();
    dialog.show();
    shown.start();
    loop.exec();
    worker->wait();
    if (failure) std::rethrow_exception(failure);
}
