#pragma once

#include <QString>

#include "reportengine/PreparedReport.h"

// The formats a report is written in, named as the file extensions are.
enum class ReportFormat { Pdf, Html, Csv, Text, Png };

// The format named by Name ("pdf", "html", "htm", "csv", "txt", "png", any case); throws
// UsageProblem for any other.
ReportFormat ReportFormatNamed(const QString& Name);

// The format of Out: Format when given, else the extension of Out. "-" (standard output) needs a
// format.
ReportFormat ReportFormatFor(const QString& Out, const QString& Format);

// Writes the prepared report to Out ("-": standard output). A file is written under a name of its
// own beside Out and renamed over it when complete, so that a failure leaves Out as it was and no
// half-written file; PNG pictures go to Out's name with _1, _2, ... before ".png". Throws AppError
// naming the file and the cause.
void WriteReport(const reportengine::PreparedReport& Report, ReportFormat Format, const QString& Out);
