#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "reportengine/Exporters.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

namespace reportengine {

namespace {

QPageSize pageSizeOf(const PreparedPage& page) {
    return QPageSize(QSizeF(page.size.width() / kUnitsPerMm, page.size.height() / kUnitsPerMm), QPageSize::Millimeter);
}

}  // namespace

void exportPdf(const PreparedReport& report, const QString& path, const PdfOptions& options) {
    if (report.pages.empty()) throw ReportError(QStringLiteral("There are no pages to export."));
    QPdfWriter writer(path);
    writer.setResolution(options.resolution);
    writer.setTitle(options.title.isEmpty() ? report.title : options.title);
    writer.setCreator(options.creator);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(pageSizeOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) throw ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(path));
    scaleToUnits(painter, options.resolution);
    ShapedTexts shaped;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSizeOf(report.pages[i]));
            writer.newPage();
        }
        paintPage(painter, report.pages[i], &shaped);
    }
    if (!painter.end()) throw ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(path));
}

}  // namespace reportengine
