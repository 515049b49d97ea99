#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "reportengine/Exporters.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

// Templates made to hurt: one in the shared reports folder is opened by every workstation, so
// none of these may crash the program or take all its memory; each is refused with a message
// that names what is wrong.
namespace {

QString loadError(const QByteArray& xml) {
    try {
        ReportTemplate::fromXml(xml);
    } catch (const ReportError& e) {
        return e.message();
    }
    return {};
}

QByteArray nestedElements(int depth) {
    QByteArray inner;
    for (int i = 0; i < depth; ++i) inner += "<Item>";
    for (int i = 0; i < depth; ++i) inner += "</Item>";
    return fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20,
             "<TfrxBarCodeView Name=\"Barcode1\">" + QString::fromUtf8(inner) + "</TfrxBarCodeView>"));
}

}  // namespace

TEST(CraftedTemplate, DeeplyNestedElementsAreRefusedNamingTheObject) {
    // About 25,000 nested elements overflowed the stack of the XML reader.
    const QString message = loadError(nestedElements(25000));
    EXPECT_TRUE(message.startsWith("The template is nested too deeply: Barcode1 (TfrxBarCodeView) at line"))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("holds elements more than 64 levels deep.")) << message.toStdString();
    Report report;
    EXPECT_THROW(report.loadFromXml(nestedElements(25000)), ReportError);

    // What the engine does not understand is still kept, up to the limit.
    const ReportTemplate kept = ReportTemplate::fromXml(nestedElements(50));
    EXPECT_EQ(kept.unsupportedItems(), QStringList{"Barcode1 (TfrxBarCodeView)"});
    EXPECT_EQ(ReportTemplate::fromXml(kept.toXml()).toXml(), kept.toXml());
}

TEST(CraftedTemplate, DeeplyNestedExpressionsAreRefusedNamingTheObject) {
    // About 7,000 nested parentheses in one memo overflowed the stack while the template loaded.
    const QString parens = QString(7000, '(') + "1" + QString(7000, ')');
    const std::pair<QByteArray, const char*> cases[] = {
        {fixtures::report(
             band("TfrxReportTitle", "ReportTitle1", 0, 20, memo("Memo1", 0, 0, 300, 20, "[" + parens + "]"))),
         "The template is nested too deeply: Memo1: the expression is nested more than 200 levels deep"},
        {fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20, "",
                               "DataSetName=\"d\" Filter=\"" + fixtures::attr(parens) + "\"")),
         "The template is nested too deeply: MasterData1: the expression is nested more than 200 levels deep"},
        {fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                               "<TfrxCheckBoxView Name=\"Check1\" Expression=\"" + QString(7000, '-') + "1\"/>")),
         "The template is nested too deeply: Check1: the expression is nested more than 200 levels deep"},
        {fixtures::report({}, 297, "<item Name=\"varDeep\" Value=\"" + QString("not ").repeated(5000) + "1\"/>"),
         "The template is nested too deeply: the variable \"varDeep\": the expression is nested more than 200 levels "
         "deep"},
    };
    for (const auto& [xml, start] : cases) {
        SCOPED_TRACE(start);
        const QString message = loadError(xml);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(start))) << message.toStdString();
    }
}

TEST(CraftedTemplate, ABandTallerThanAnyPageStopsAtThePageLimit) {
    // A band of height 1e12 was cut into pages until the memory ran out, without one call of the
    // progress handler.
    TableDataSource data({"n"});
    data.addRow({1});
    Report report;
    report.loadFromXml(fixtures::report(
        band("TfrxMasterData", "Huge", 100, 1e12, memo("M", 0, 0, 300, 20, "x"), "DataSetName=\"d\"")));
    report.setDataSource("d", &data);
    int calls = 0, lastPages = 0;
    try {
        report.prepare([&](int, int, int pages) {
            ++calls;
            lastPages = pages;
            return true;
        });
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QString("The report would have more than %1 pages (the band \"Huge\" was being placed); "
                                       "preparing it was stopped.")
                                   .arg(Report::kDefaultMaxPages));
    }
    EXPECT_EQ(lastPages, Report::kDefaultMaxPages);
    EXPECT_GE(calls, Report::kDefaultMaxPages);
    EXPECT_TRUE(report.prepared().isEmpty());

    report.setMaxPages(10);
    EXPECT_THROW(report.prepare(), ReportError);

    // Cancelling works while the band is being cut, too.
    report.setMaxPages(Report::kDefaultMaxPages);
    EXPECT_FALSE(report.prepare([](int, int, int pages) { return pages < 25; }));
    EXPECT_TRUE(report.prepared().isEmpty());
}

TEST(CraftedTemplate, SizesThatAreNoNumbersFallBackToTheDefaults) {
    const ReportTemplate t = ReportTemplate::fromXml(fixtures::report(
        band("TfrxMasterData", "MasterData1", 100, 20, memo("M", 0, 0, 300, 20, "x"), "DataSetName=\"d\"")
            .replace("Height=\"20\" Width=\"718\"", "Height=\"nan\" Width=\"718\"")
            .replace("Left=\"0\"", "Left=\"inf\"")));
    ASSERT_EQ(t.pages[0].bands.size(), 1u);
    EXPECT_EQ(t.pages[0].bands[0].height, 0.0);
    EXPECT_EQ(t.pages[0].bands[0].objects[0].geometry.left(), 0.0);
}

// A file in UTF-7 whose "+" starts a shift sequence inside a name decodes to broken text: it
// would load, then be saved as a file no workstation could open again.
TEST(CraftedTemplate, TextThatDecodesToBrokenUnicodeIsRefusedInsteadOfSavedUnreadable) {
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-7\"?>\n<TfrxReport Version=\"4.0\">\n"
        "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" Pa+erHeight=\"80\"/>\n</TfrxReport>\n";
    QByteArray saved;
    try {
        saved = ReportTemplate::fromXml(xml).toXml();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("encoding")) << e.message().toStdString();
        return;
    }
    EXPECT_EQ(loadError(saved), QString()) << "what loads is saved so that it loads again";
}

// A font name that names no family (empty, or only separators and quotes) left the text with no
// family at all; writing its PDF then crashed while looking up the font's file.
TEST(CraftedTemplate, AFontNameThatNamesNoFamilyFallsBackToTheDefaultFamily) {
    for (const QString& name : {QString(), QStringLiteral(","), QStringLiteral("\"\""), QStringLiteral(" , ")}) {
        SCOPED_TRACE(name.toStdString());
        TableDataSource data({"n"});
        data.addRow({1});
        Report report;
        report.loadFromXml(fixtures::report(band("TfrxMasterData", "MasterData1", 100, 20,
                                                 memo("A", 0, 0, 300, 20, QString::fromUtf8("Before \xee\x80\x80 \xf4\x8f\xbf\xbd \xe0\xa4\x85")) +
                                                     memo("M", 300, 0, 300, 20, "Hello",
                                                          QString("Font.Name=\"%1\"").arg(fixtures::attr(name))),
                                                 "DataSetName=\"d\"")));
        report.setDataSource("d", &data);
        ASSERT_TRUE(report.prepare());
        QTemporaryDir dir;
        const QString file = dir.filePath("out.pdf");
        exportPdf(report.prepared(), file);
        QProcess text;
        text.start("pdftotext", {file, "-"});
        ASSERT_TRUE(text.waitForFinished());
        EXPECT_TRUE(text.readAllStandardOutput().contains("Hello"));
        EXPECT_EQ(report.reportTemplate().pages[0].bands[0].objects[1].font.family(), QStringLiteral("Arial"));
    }
}
