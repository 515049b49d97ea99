#pragma once

#include <QStringList>

// The report commands of presenzo-dbtool: "reports DATA_FOLDER" lists the data folder's reports
// and the choices each takes; "report DATA_FOLDER NAME --out FILE ..." runs one as the reports
// window runs it and writes its pages. They lay out text, so they need a GUI application object.

extern const char* const ReportUsageText;

// Whether the command of Arguments (the program's name first) is one of the report commands.
bool IsReportCommand(const QStringList& Arguments);

// Runs it; returns the exit code. Throws UsageProblem for a wrong command line and AppError for a
// failed run.
int RunReportCommand(const QStringList& Arguments);
