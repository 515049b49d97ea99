/*
 * Writes every prepared page of a report to a PDF file; it refuses a report without pages and uses
 * the report's title when the options give none.
 */
#include "reportengine/Exporters.h"
#include "reportengine/PdfDocument.h"
#include "reportengine/ReportError.h"

namespace reportengine {

void exportPdf(const PreparedReport& report, const QString& path, const PdfOptions& options) {
    if (report.pages.empty()) throw ReportError(QStringLiteral("There are no pages to export."));
    PdfDocument document(path, options.title.isEmpty() ? report.title : options.title, options.creator);
    for (const PreparedPage& page : report.pages) document.addPage(page);
    document.finish();
}

}  // namespace reportengine
