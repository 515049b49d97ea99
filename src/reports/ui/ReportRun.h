#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "reports/ReportBinding.h"

class QPrinter;
class QWidget;

// Runs a template and produces its output: ptPrint asks for the printer (starting from Printer's
// settings when given) and prints, ptPreview opens the preview window (and returns while it stays
// open), ptEMail sends it as a PDF attachment. Errors of every kind (out of memory included) are
// shown as warnings; the report's queries are closed again in every case.
void PrintReport(TReportBinding& Binding, const QString& sReportFile, const QString& sFilter,
                 const QString& sOrderByFields, TPrintType PrintType, QWidget* Parent = nullptr,
                 QPrinter* Printer = nullptr);

// What the user is told of an error that is neither the engine's nor the program's own.
QString ReportFailureText(const std::exception_ptr& Error);

// Whether the system has a printer; tests replace the check (nullptr restores the real one).
bool PrinterIsSetUp();
void SetPrinterCheck(std::function<bool()> Check);

// What Print says when there is no printer.
QString NoPrinterMessage();
