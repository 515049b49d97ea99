#pragma once

#include <QWidget>
#include <memory>

#include "reportengine/PreparedReport.h"

namespace reportengine {
class ReportPreview;
}

// "Print preview": the report preview window with the board's printout, captioned "Print preview"
// and showing the whole page, sized to most of its parent.
std::unique_ptr<reportengine::ReportPreview> BoardPreviewWindow(reportengine::PreparedReport printout,
                                                                QWidget* parent = nullptr);
