#pragma once

#include <QString>

#include "reportengine/PreparedReport.h"

// Sends a prepared report as a PDF attachment: the pages are written to "<ReportName>.pdf" in a
// folder of the program's own (readable only by the user) under the temporary folder, and the
// user's mail program is opened with `xdg-email --attach FILE --subject ReportName`. When no mail
// program can be started, the user is told so and may save the PDF elsewhere instead.
// Returns the PDF that was written; throws reportengine::ReportError when it cannot be written.
QString EmailReport(const reportengine::PreparedReport& Report, const QString& ReportName);

// The PDF file name for a report: its name with characters that cannot stand in a file name
// replaced by "_".
QString ReportPdfFileName(const QString& ReportName);
