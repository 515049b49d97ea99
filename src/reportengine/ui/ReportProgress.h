#pragma once

class QWidget;

namespace reportengine {

class Report;

// Prepares the report while a progress window shows how far it got, with a Cancel button; the
// window only appears when the preparation takes a while. False when the user cancelled.
bool prepareWithProgress(Report& report, QWidget* parent);

// Prepares with progress and opens the preview window; returns once the window is shown.
// Errors of the preparation are thrown as ReportError for the caller to show.
void previewReport(Report& report, QWidget* parent);

}  // namespace reportengine
