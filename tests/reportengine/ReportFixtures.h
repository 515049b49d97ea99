/*
 * Builds template XML strings for tests and reads placed texts back out of prepared reports. memo
 * and band return element text, and report wraps the bands in one report page 210 wide with
 * margins of 10 and optional variables. Text put into the Text attribute passes through attr, so
 * quotes, angle brackets and newlines stay valid XML.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "reportengine/PreparedReport.h"
#include "reportengine/ReportTemplate.h"

// Small builders for templates written in the tests, so each test shows only the bands it needs.
namespace fixtures {

inline QString attr(const QString& text) {
    // The ampersand is replaced first so that the entities added afterwards are not escaped a
    // second time; a newline becomes the encoded CR LF pair.
    QString s = text;
    s.replace("&", "&amp;")
        .replace("\"", "&quot;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
        .replace("\n", "&#13;&#10;");
    return s;
}

inline QString memo(const QString& name, double left, double top, double width, double height, const QString& text,
                    const QString& extra = {}) {
    // Numbers use QString::arg's default formatting; extra is pasted in as raw attributes and is
    // not escaped.
    return QString(R"(<TfrxMemoView Name="%1" Left="%2" Top="%3" Width="%4" Height="%5" Text="%6" %7/>)")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(attr(text), extra);
}

inline QString band(const QString& cls, const QString& name, double top, double height, const QString& objects,
                    const QString& extra = {}) {
    // Every band is 718 wide; extra carries raw attributes such as DataSetName.
    return QString(R"(<%1 Name="%2" Top="%3" Height="%4" Width="718" %5>%6</%1>)")
        .arg(cls, name)
        .arg(top)
        .arg(height)
        .arg(extra, objects);
}

inline QByteArray report(const QString& bands, double paperHeight = 297.0, const QString& variables = {}) {
    // arg fills the lowest-numbered placeholder first, so paperHeight goes into %1, and bands and
    // variables go into %2 and %3.
    return QString(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0" ScriptLanguage="PascalScript">
  <Variables>%3</Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="%1" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">%2</TfrxReportPage>
</TfrxReport>)")
        .arg(paperHeight)
        .arg(bands, variables)
        .toUtf8();
}

// The texts of a page in the order they were placed.
inline QStringList texts(const reportengine::PreparedPage& page) {
    QStringList out;
    for (const auto& p : page.primitives)
        if (p.kind == reportengine::Primitive::Kind::Text) out << p.text;
    return out;
}

// Pages are joined in order, so the list holds every text of the report in placement order, page
// by page.
inline QStringList allTexts(const reportengine::PreparedReport& report) {
    QStringList out;
    for (const auto& page : report.pages) out += texts(page);
    return out;
}

}  // namespace fixtures
