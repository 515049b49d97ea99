/*
 * Runs a bound report template to print, preview or e-mail it, and turns failures into warning
 * messages. PrintReport initialises the binding and hands over to Produce, which prepares and
 * outputs the report; FinishRun always runs before any message is shown. The printer check is a
 * replaceable function held in a function-local static. PrinterIsSetUp calls it when set and
 * otherwise asks the system for printer names.
 */
#include "reports/ui/ReportRun.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "reportengine/ReportError.h"
#include "reportengine/ui/ReportPrinter.h"
#include "reportengine/ui/ReportProgress.h"
#include "reportengine/ui/ReportUi.h"
#include "reports/ReportMail.h"
#include "util/Files.h"
#include "util/Messages.h"

namespace {

// A function-local static, so the hook exists from first use. An empty function selects the system
// check.
std::function<bool()>& PrinterCheck() {
    static std::function<bool()> check;
    return check;
}

void PrintPrepared(const reportengine::PreparedReport& Report, QWidget* Parent, QPrinter& printer) {
    printer.setDocName(Report.title);
    printer.setPrintRange(QPrinter::AllPages);
    // The dialog's page range spans every prepared page.
    printer.setFromTo(1, int(Report.pages.size()));
    // Cancelling the printer choice prints nothing.
    if (!reportengine::reportUi().choosePrinter(Parent, printer, int(Report.pages.size()))) return;
    // from and to stay 0 unless the user picked a page range, in which case that range's numbers
    // are passed on.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    reportengine::printPages(Report, printer, from, to);
}

// Data sources the template names that the program does not provide, and objects that cannot be
// drawn, are said in one message once the report is prepared.
void ShowPreparedWarnings(const reportengine::Report& Report) {
    const QStringList& warnings = Report.prepared().warnings;
    if (!warnings.isEmpty()) ShowMessageBox(warnings.join(QStringLiteral("\n\n")), mb::MB_ICONINFORMATION);
}

void Produce(TReportBinding& Binding, const QString& sReportFile, TPrintType PrintType, QWidget* Parent,
             QPrinter* Printer) {
    reportengine::Report& report = Binding.frxReport1;
    // Any earlier prepared result is dropped, so pages and warnings belong to this run.
    report.clearPrepared();
    switch (PrintType) {
        case ptPrint:
            // The printer check comes before the possibly long prepare step.
            if (!PrinterIsSetUp()) {
                ShowMessageBox(NoPrinterMessage(), mb::MB_ICONWARNING);
                return;
            }
            report.clearPrepared();
            // A failed or cancelled preparation returns here, skipping the warnings below.
            if (!reportengine::prepareWithProgress(report, Parent)) return;
            if (Printer) {
                PrintPrepared(report.prepared(), Parent, *Printer);
            } else {
                // Without a given printer, a high-resolution one exists for this print only.
                QPrinter printer(QPrinter::HighResolution);
                PrintPrepared(report.prepared(), Parent, printer);
            }
            break;
        case ptPreview: reportengine::previewReport(report, Parent); break;
        case ptEMail:
            if (reportengine::prepareWithProgress(report, Parent))
                EmailReport(report.prepared(), FileBaseName(sReportFile));
            break;
    }
    // Warnings follow the output for every print type that gets this far.
    ShowPreparedWarnings(report);
}

}  // namespace

QString NoPrinterMessage() {
    return QStringLiteral("No printer is set up on this computer. Preview the report or e-mail it as a PDF instead.");
}

bool PrinterIsSetUp() {
    if (PrinterCheck()) return PrinterCheck()();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void SetPrinterCheck(std::function<bool()> Check) { PrinterCheck() = std::move(Check); }

// Catches engine errors, then program errors, then anything else, and keeps only the message text
// for after the queries close.
void PrintReport(TReportBinding& Binding, const QString& sReportFile, const QString& sFilter,
                 const QString& sOrderByFields, TPrintType PrintType, QWidget* Parent, QPrinter* Printer) {
    QString failure;
    try {
        Binding.InitializeReport(sReportFile, sFilter, sOrderByFields);
        Produce(Binding, sReportFile, PrintType, Parent, Printer);
    } catch (const reportengine::ReportError& e) {
        failure = e.message();
    } catch (const AppError& e) {
        failure = e.message();
    } catch (...) {
        failure = ReportFailureText(std::current_exception());
    }
    // The queries close before anything is said: a message box lets timers run, and an open report
    // query keeps other workstations from writing.
    Binding.FinishRun();
    if (!failure.isEmpty()) ShowMessageBox(failure, mb::MB_ICONWARNING);
}

// Rethrows the stored exception to learn its kind. Out of memory gets its own sentence, a standard
// exception shows its what() text decoded from the local 8-bit encoding, and anything else gets a
// generic sentence.
QString ReportFailureText(const std::exception_ptr& Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("There was not enough memory to make the report.");
    } catch (const std::exception& e) {
        return QStringLiteral("The report could not be made: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("The report could not be made because of an unexpected error.");
    }
}
