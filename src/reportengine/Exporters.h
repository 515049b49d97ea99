#pragma once

#include <QString>
#include <QStringList>

#include "reportengine/PreparedReport.h"

namespace reportengine {

// Every export writes the prepared pages in order and throws ReportError when the file cannot be
// written. Existing files are replaced.

struct PdfOptions {
    QString title;
    QString creator = QStringLiteral("Presenzo report engine");
    int resolution = 600;
};

void exportPdf(const PreparedReport& report, const QString& path, const PdfOptions& options = {});
// One HTML file, the pages one below the other, each laid out as on paper.
void exportHtml(const PreparedReport& report, const QString& path);
// One line per data-band row, one column per text of that row from left to right, ";" between,
// quotes only around values that need them.
void exportCsv(const PreparedReport& report, const QString& path);
// The texts of each page on a character grid; pages are separated by a form feed.
void exportText(const PreparedReport& report, const QString& path);
// One PNG per page, named base_1.png, base_2.png, ... next to `path`; returns the files written.
QStringList exportPng(const PreparedReport& report, const QString& path, int dpi = 150);

// Builders the exports share, open for tests and for the preview's copy of a page.
QString csvField(const QString& value);
QString csvText(const PreparedReport& report);
QString plainText(const PreparedReport& report);

}  // namespace reportengine
