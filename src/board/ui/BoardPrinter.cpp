/*
 * Prints the board through the report engine. PrepareBoardPrinter makes the printer landscape,
 * BoardPrintout lays the board out on the printer's paper, and printPages sends the pages, with
 * any ReportError rethrown as AppError so callers handle a single error type. The dialog path lays
 * the printout out twice: first on the starting paper to give the dialog its page count, then on
 * whatever paper the user chose.
 */
#include "board/ui/BoardPrinter.h"

#include <QPageLayout>
#include <QPrinter>

#include "board/BoardModel.h"
#include "reportengine/ReportError.h"
#include "reportengine/ui/ReportPrinter.h"
#include "reportengine/ui/ReportUi.h"
#include "util/Errors.h"
#include "widgets/Icons.h"

namespace {
// Side of the square pin picture, in pixels.
constexpr int PinPicturePixels = 72;
}  // namespace

QImage BoardPinPicture() {
    return presenzoPixmap(QStringLiteral("pin"), QSize(PinPicturePixels, PinPicturePixels)).toImage();
}

void PrepareBoardPrinter(QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("Presenzo"));
}

void PrintBoard(const BoardModel& board, const BoardPrintGrid& grid, QPrinter& printer) {
    const reportengine::PreparedReport printout = BoardPrintout(board, grid, PaperOf(printer.pageLayout()));
    try {
        reportengine::printPages(printout, printer);
    } catch (const reportengine::ReportError& error) {
        throw AppError(error.message());
    }
}

bool PrintBoardWithDialog(const BoardModel& board, const BoardPrintGrid& grid, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    PrepareBoardPrinter(printer);
    const int pages = int(BoardPrintout(board, grid, PaperOf(printer.pageLayout())).pages.size());
    // Offers every page by default, 1 to the page count of the first layout.
    printer.setFromTo(1, pages);
    if (!reportengine::reportUi().choosePrinter(parent, printer, pages)) return false;
    // Both stay 0 unless the user picked a page range in the dialog.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // Laid out again because the dialog may have changed the paper or orientation, which can
    // change how the board splits into pages.
    const reportengine::PreparedReport printout = BoardPrintout(board, grid, PaperOf(printer.pageLayout()));
    try {
        reportengine::printPages(printout, printer, from, to);
    } catch (const reportengine::ReportError& error) {
        throw AppError(error.message());
    }
    return true;
}
