/*
 * Sends prepared pages to a printer. printWithDialog asks through reportUi() for the printer and
 * the range, then calls printPages. printPages clamps the range and opens one painter for the
 * whole job. It paints each page with paintPage, switching the paper layout to that page's own
 * size before it starts, so a report that mixes portrait and landscape pages prints each one on
 * matching paper.
 */
#include "reportengine/ui/ReportPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "reportengine/PagePainter.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/ui/ReportUi.h"

namespace reportengine {

namespace {

void usePaperOf(QPrinter& printer, const PreparedPage& page) {
    const QSizeF mm(page.size.width() / kUnitsPerMm, page.size.height() / kUnitsPerMm);
    const bool landscape = mm.width() > mm.height();
    // QPageSize is always given upright, with the orientation beside it: a 297 × 210 mm page
    // becomes a 210 × 297 mm size marked Landscape. The margins are zero to match
    // setFullPage(true).
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

}  // namespace

void printPages(const PreparedReport& report, QPrinter& printer, int fromPage, int toPage) {
    const int count = int(report.pages.size());
    const int first = std::max(1, fromPage);
    // A toPage of 0 or less means the last page. An empty report gives last = 0 while first is at
    // least 1, so it always throws below.
    const int last = toPage <= 0 ? count : std::min(toPage, count);
    if (first > last) throw ReportError(QStringLiteral("There are no pages to print."));
    printer.setFullPage(true);
    // The first page's paper has to be set before begin(). Later pages set theirs before
    // newPage(), so that the new sheet takes it.
    usePaperOf(printer, report.pages[size_t(first - 1)]);
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("The printer cannot be used."));
    scaleToUnits(painter, printer.resolution());
    // One ShapedTexts object is passed to every page of the job.
    ShapedTexts shaped;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            usePaperOf(printer, report.pages[size_t(i - 1)]);
            printer.newPage();
        }
        paintPage(painter, report.pages[size_t(i - 1)], &shaped);
    }
    painter.end();
}

bool printWithDialog(const PreparedReport& report, QWidget* parent) {
    if (report.pages.empty()) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title);
    printer.setFromTo(1, int(report.pages.size()));
    if (!reportUi().choosePrinter(parent, printer, int(report.pages.size()))) return false;
    // 0/0 asks printPages for every page; only a page range chosen in the dialog narrows it.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    printPages(report, printer, from, to);
    return true;
}

}  // namespace reportengine
