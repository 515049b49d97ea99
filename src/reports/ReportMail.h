#pragma once

#include <QString>

#include "reportengine/PreparedReport.h"

// Sends a prepared report as a PDF attachment: the pages are written to "<ReportName>.pdf" in a
// folder of the program's own (readable only by the user) under the temporary folder, and the
// user's mail program is opened with `xdg-email --attach FILE --subject ReportName`. When no mail
// program took it (xdg-email could not start, or ended with an error such as 3, no mail tool, or
// 4, the action failed), the user is told so and may save the PDF elsewhere instead.
// Returns the PDF that was written; throws reportengine::ReportError when it cannot be written.
QString EmailReport(const reportengine::PreparedReport& Report, const QString& ReportName);

// The PDF file name for a report: its name with characters that cannot stand in a file name
// replaced by "_".
QString ReportPdfFileName(const QString& ReportName);

// Removes the folders of e-mailed reports' PDFs that are more than a day old; called at start, when
// every mail program has long read its attachment.
void RemoveOldMailFolders();
