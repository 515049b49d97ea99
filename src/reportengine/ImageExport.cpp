/*
 * Renders each prepared page into its own PNG at the given dpi, through the same page painter used
 * everywhere, and returns the file names written. Files are named base_N.png, with N counting from
 * 1, in the folder of path with its suffix dropped. The first failed save throws, and pages
 * already written stay on disk.
 */
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "reportengine/Exporters.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

namespace reportengine {

QStringList exportPng(const PreparedReport& report, const QString& path, int dpi) {
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QStringList written;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage& page = report.pages[i];
        // Pixel size is page units times dpi over units per inch, rounded; a 794-unit-wide page at
        // 192 dpi gives 1588 pixels.
        const double scale = dpi / kUnitsPerInch;
        QImage image(QSize(int(page.size.width() * scale + 0.5), int(page.size.height() * scale + 0.5)),
                     QImage::Format_RGB32);
        // Dots per meter are dpi / 0.0254, so the PNG records its resolution; 96 dpi gives 3780.
        image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        image.fill(Qt::white);
        {
            // The painter lives in its own scope so that painting ends before the image is saved.
            QPainter painter(&image);
            scaleToUnits(painter, dpi);
            paintPage(painter, page);
        }
        const QString file = QStringLiteral("%1_%2.png").arg(base, QString::number(i + 1));
        if (!image.save(file, "PNG")) throw ReportError(QStringLiteral("Cannot write the file \"%1\".").arg(file));
        written << file;
    }
    return written;
}

}  // namespace reportengine
