/*
 * Runs a report's preparation under a window-modal progress dialog. In previewReport, the prepared
 * pages are then handed to a preview window that deletes itself when closed.
 */
#include "reportengine/ui/ReportProgress.h"

#include <QApplication>
#include <QProgressDialog>

#include "reportengine/Report.h"
#include "reportengine/ui/ReportPreview.h"

namespace reportengine {

bool prepareWithProgress(Report& report, QWidget* parent) {
    QProgressDialog progress(QObject::tr("Preparing the report..."), QObject::tr("Cancel"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("dlgPrepareProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    // Without these two settings, reaching the maximum would hide or reset the dialog while
    // preparation goes on.
    progress.setAutoReset(false);
    // prepare calls this as it works, and returning false stops it. With no expected row count the
    // maximum stays 0, which shows a busy bar instead of a percentage. processEvents lets the
    // dialog paint and notice a Cancel click.
    return report.prepare([&](int rows, int expected, int pages) {
        if (expected > 0) {
            progress.setMaximum(expected);
            progress.setValue(std::min(rows, expected));
        } else {
            progress.setValue(0);
        }
        progress.setLabelText(QObject::tr("Preparing the report... page %1").arg(pages));
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void previewReport(Report& report, QWidget* parent) {
    if (!prepareWithProgress(report, parent)) return;
    ReportPreview::showReport(report.prepared(), parent);
}

}  // namespace reportengine
