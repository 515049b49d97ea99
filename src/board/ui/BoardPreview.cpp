/*
 * Wraps a prepared board printout in a report preview window, which takes the printout over,
 * titles it "Print preview", zooms it to show the whole page and, when it has a parent, sizes it
 * to nine tenths of that parent.
 */
#include "board/ui/BoardPreview.h"

#include <QCoreApplication>

#include "reportengine/ui/ReportPreview.h"

std::unique_ptr<reportengine::ReportPreview> BoardPreviewWindow(reportengine::PreparedReport printout,
                                                                QWidget* parent) {
    auto preview = std::make_unique<reportengine::ReportPreview>(std::move(printout), parent);
    preview->setWindowTitle(QCoreApplication::translate("BoardPreview", "Print preview"));
    preview->setZoomMode(reportengine::ReportPreview::ZoomMode::WholePage);
    // A 1000 by 800 parent gives a 900 by 720 preview; without a parent the window keeps its own
    // default size.
    if (parent) preview->resize(parent->size() * 0.9);
    return preview;
}
