/*
 * Builds the XML report templates that report tests load, writing everything through one
 * QXmlStreamWriter. The writer opens a TfrxReport root, then a Variables element, then one fixed
 * A4-sized page. Inside the page it adds up to four stacked bands from a TemplateSpec: title,
 * master, detail and summary, in that order. A shared running offset places each band below the
 * one before it.
 */
#pragma once

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamWriter>

// Writes small report templates for tests: named variables (stored text as given), a title of
// texts, a master band of texts over frxDBDataset1 and, optionally, a detail band over
// frxDBDataset2 with a filter that ties it to the master row.
struct TemplateSpec {
    // Each pair is written as an item with Name and Value attributes, in list order; the value
    // text is written exactly as given.
    QList<QPair<QString, QString>> variables;
    QStringList title;
    QStringList master;
    QStringList detail;
    // Written as the detail band's Filter attribute only when it is not empty.
    QString detailFilter;
    QString summary;
};

// If the file cannot be opened, nothing is written and the caller is not told; the test sees the
// problem only when it tries to load the template.
inline void WriteTemplate(const QString& path, const TemplateSpec& shape) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QXmlStreamWriter xml(&file);
    xml.writeStartDocument();
    xml.writeStartElement("TfrxReport");
    xml.writeAttribute("Version", "4.9");
    xml.writeStartElement("Variables");
    for (const auto& [name, value] : shape.variables) {
        xml.writeEmptyElement("item");
        xml.writeAttribute("Name", name);
        xml.writeAttribute("Value", value);
    }
    xml.writeEndElement();
    xml.writeStartElement("TfrxReportPage");
    xml.writeAttribute("Name", "Page1");
    xml.writeAttribute("PaperWidth", "210");
    xml.writeAttribute("PaperHeight", "297");
    // Running band offset. It starts at 0, and each band written adds 40 before its own Top is
    // taken, so a title and a master band sit at 40 and 80. A skipped band does not move the ones
    // after it.
    double top = 0;
    auto band = [&](const char* kind, const QString& name, const QStringList& texts, const QString& dataSet,
                    const QString& filter) {
        xml.writeStartElement(kind);
        xml.writeAttribute("Name", name);
        xml.writeAttribute("Left", "0");
        xml.writeAttribute("Top", QString::number(top += 40));
        xml.writeAttribute("Width", "700");
        xml.writeAttribute("Height", "20");
        // Bands with no data set, such as the title and summary, get neither DataSet nor
        // DataSetName.
        if (!dataSet.isEmpty()) {
            xml.writeAttribute("DataSet", dataSet);
            xml.writeAttribute("DataSetName", dataSet);
        }
        if (!filter.isEmpty()) xml.writeAttribute("Filter", filter);
        // The 700-unit width is split evenly with integer division. With 3 texts each memo is 233
        // wide and placed at 0, 233 and 466, leaving 1 unit unused. Callers only pass non-empty
        // lists, so the division never sees zero.
        for (int i = 0; i < texts.size(); ++i) {
            xml.writeEmptyElement("TfrxMemoView");
            xml.writeAttribute("Name", QStringLiteral("%1Text%2").arg(name).arg(i));
            xml.writeAttribute("Left", QString::number(i * (700 / texts.size())));
            xml.writeAttribute("Top", "0");
            xml.writeAttribute("Width", QString::number(700 / texts.size()));
            xml.writeAttribute("Height", "20");
            xml.writeAttribute("Text", texts[i]);
        }
        xml.writeEndElement();
    };
    // The bands are written in this order whatever order the spec was filled in.
    if (!shape.title.isEmpty()) band("TfrxReportTitle", "ReportTitle1", shape.title, {}, {});
    if (!shape.master.isEmpty()) band("TfrxMasterData", "MasterData1", shape.master, "frxDBDataset1", {});
    if (!shape.detail.isEmpty()) band("TfrxDetailData", "DetailData1", shape.detail, "frxDBDataset2", shape.detailFilter);
    if (!shape.summary.isEmpty()) band("TfrxReportSummary", "ReportSummary1", {shape.summary}, {}, {});
    // The first end closes the page and the second closes TfrxReport; Variables was closed
    // earlier.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
}
