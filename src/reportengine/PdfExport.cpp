#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "reportengine/Exporters.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PdfObjects.h"
#include "reportengine/PdfPageContent.h"
#include "reportengine/PdfResources.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

namespace reportengine {

namespace {

ReportError cannotWrite(const QString& path) {
    return ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(path));
}

QPageSize pageSizeOf(const PreparedPage& page) {
    return QPageSize(QSizeF(page.size.width() / kUnitsPerMm, page.size.height() / kUnitsPerMm), QPageSize::Millimeter);
}

// Through Qt's PDF writer, which draws everything the painter can: the way for pages with
// formatted texts, translucent colours or faces that cannot be embedded as TrueType.
void exportThroughPainter(const PreparedReport& report, const QString& path, const PdfOptions& options) {
    QPdfWriter writer(path);
    writer.setResolution(options.resolution);
    writer.setTitle(options.title.isEmpty() ? report.title : options.title);
    writer.setCreator(options.creator);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(pageSizeOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) throw cannotWrite(path);
    scaleToUnits(painter, options.resolution);
    ShapedTexts shaped;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSizeOf(report.pages[i]));
            writer.newPage();
        }
        paintPage(painter, report.pages[i], &shaped);
    }
    if (!painter.end()) throw cannotWrite(path);
}

QByteArray mediaBox(const PreparedPage& page) {
    const auto points = [](double units) { return QByteArray::number(units * 72.0 / kUnitsPerInch, 'f', 2); };
    return "[0 0 " + points(page.size.width()) + ' ' + points(page.size.height()) + ']';
}

QByteArray infoDictionary(const PreparedReport& report, const PdfOptions& options) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return "<< /Title " + PdfObjects::textString(options.title.isEmpty() ? report.title : options.title) +
           " /Creator " + PdfObjects::textString(options.creator) + " /Producer " +
           PdfObjects::textString(options.creator) + " /CreationDate (D:" +
           now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>";
}

// Writes the file directly, texts as glyph runs of embedded TrueType faces; false (with the
// file left incomplete) when a page holds something only the painter's writer draws.
bool exportDirectly(const PreparedReport& report, const QString& path, const PdfOptions& options) {
    PdfObjects objects;
    if (!objects.open(path)) throw cannotWrite(path);
    const int catalog = objects.reserve(), tree = objects.reserve(), info = objects.reserve();
    PdfResources resources(objects);
    PdfPageContent content(resources);
    QByteArray kids;
    const QByteArray common = "/Type /Page /Parent " + QByteArray::number(tree) + " 0 R /Resources " +
                              QByteArray::number(resources.dictionary()) + " 0 R";
    for (const PreparedPage& page : report.pages) {
        const std::optional<QByteArray> drawing = content.of(page);
        if (!drawing) return false;
        const int stream = objects.reserve(), object = objects.reserve();
        objects.writeStream(stream, {}, *drawing);
        objects.write(object, "<< " + common + " /MediaBox " + mediaBox(page) + " /Contents " +
                                  QByteArray::number(stream) + " 0 R >>");
        kids += QByteArray::number(object) + " 0 R ";
    }
    resources.finish();
    objects.write(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                            QByteArray::number(qulonglong(report.pages.size())) + " >>");
    objects.write(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(tree) + " 0 R >>");
    objects.write(info, infoDictionary(report, options));
    if (!objects.finish(catalog, info)) throw cannotWrite(path);
    return true;
}

}  // namespace

void exportPdf(const PreparedReport& report, const QString& path, const PdfOptions& options) {
    if (report.pages.empty()) throw ReportError(QStringLiteral("There are no pages to export."));
    if (!exportDirectly(report, path, options)) exportThroughPainter(report, path, options);
}

}  // namespace reportengine
