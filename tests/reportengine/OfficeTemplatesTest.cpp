// Templates as offices bring them from other programs of the same family: numbers with decimal
// commas, objects laid out on the page itself, data sources this program does not provide.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/designer/DesignDocument.h"

using namespace reportengine;
using fixtures::band;
using fixtures::memo;

namespace {

// The page's 10 mm left and top margins in screen units. A page-level object or the first band
// with a zero offset lands here.
const double kLeft = 10.0 * kUnitsPerMm;
const double kTop = 10.0 * kUnitsPerMm;

// Builds rows with id 1 to count, the name "Person i", and hours of 7.5 + i, so row 1 has 8.5.
TableDataSource people(int count) {
    TableDataSource t({"id", "name", "hours"});
    for (int i = 1; i <= count; ++i) t.addRow({i, QString("Person %1").arg(i), 7.5 + i});
    return t;
}

// A list with fractional sizes everywhere, and a creation date as a day count with a fraction.
const char* kFractionalList = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72" ReportOptions.CreateDate="43645.79" ReportOptions.Name="Hours">
  <TfrxReportPage Name="Page1" PaperWidth="210.5" PaperHeight="148.5" LeftMargin="12.5" RightMargin="10" TopMargin="7.25" BottomMargin="10">
    <TfrxPageHeader Name="PageHeader1" Left="0" Top="18.89765" Width="718.1107" Height="26.45671">
      <TfrxMemoView Name="Head" Left="3.77953" Top="2.5" Width="300.5" Height="20.25" Font.Height="-16" Frame.Typ="15" Frame.Width="0.5" Text="Hours worked"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Left="0" Top="86.92919" Width="718.1107" Height="22.67718" DataSet="d" DataSetName="d">
      <TfrxMemoView Name="Name" Left="0" Top="1.5" Width="200.75" Height="18.89765" Text="[d.&#34;name&#34;]"/>
      <TfrxMemoView Name="Hours" Left="210.25" Top="1.5" Width="80.5" Height="18.89765" HAlign="haRight" Text="[d.&#34;hours&#34;]"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Left="0" Top="170.07885" Width="718.1107" Height="22.67718">
      <TfrxMemoView Name="Foot" Left="0" Top="0" Width="200" Height="18.89765" Text="Page [Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";

// The same template as a desktop with a decimal comma saves it.
QByteArray withDecimalCommas(const QByteArray& xml) {
    // Matches an attribute whose name follows a space and starts with a capital letter, and whose
    // whole value is one decimal number with a dot. Height="26.45671" becomes Height="26,45671".
    // Integers stay unchanged. The XML declaration's lower-case version is not matched, and
    // Version="4.9.72" is not matched either, because the quote must follow the first fraction
    // directly.
    static const QRegularExpression number(QStringLiteral(R"re(( [A-Z][A-Za-z.]*)="(-?\d+)\.(\d+)")re"));
    return QString::fromUtf8(xml).replace(number, QStringLiteral(R"re(\1="\2,\3")re")).toUtf8();
}

// Holds one primitive's text and rectangle, which is all the comparison of two layouts needs.
struct Placed {
    QString text;
    QRectF rect;
};

// Makes one list per page, in primitive order, so comparing two layouts also checks their order.
std::vector<std::vector<Placed>> layoutOf(const PreparedReport& r) {
    std::vector<std::vector<Placed>> pages;
    for (const auto& page : r.pages) {
        pages.emplace_back();
        for (const auto& p : page.primitives) pages.back().push_back({p.text, p.rect});
    }
    return pages;
}

// Returns the first Text primitive whose text is exactly this, or null. Callers assert the pointer
// is not null before reading through it.
const Primitive* findText(const PreparedPage& page, const QString& text) {
    for (const auto& p : page.primitives)
        if (p.kind == Primitive::Kind::Text && p.text == text) return &p;
    return nullptr;
}

}  // namespace

// Both forms must parse to the same numbers. Both must also prepare 40 rows into the same pages
// with identical texts and rectangles. At least two pages are required, so the page break and the
// footer's page numbers are compared too.
TEST(OfficeTemplates, DecimalCommasReadAsTheSameNumbersAndPrepareTheSamePages) {
    const QByteArray dots(kFractionalList);
    const QByteArray commas = withDecimalCommas(dots);
    ASSERT_TRUE(commas.contains("Height=\"264") || commas.contains("Height=\"26,45671\""));
    ASSERT_TRUE(commas.contains("ReportOptions.CreateDate=\"43645,79\""));

    // bands[0] is the page header and its first object is "Head". bands[1] is the master data,
    // whose second object is "Hours".
    const ReportTemplate t = ReportTemplate::fromXml(commas);
    EXPECT_DOUBLE_EQ(t.pages[0].paperWidth, 210.5);
    EXPECT_DOUBLE_EQ(t.pages[0].topMargin, 7.25);
    EXPECT_DOUBLE_EQ(t.pages[0].bands[0].height, 26.45671);
    EXPECT_DOUBLE_EQ(t.pages[0].bands[0].objects[0].frame.width, 0.5);
    EXPECT_DOUBLE_EQ(t.pages[0].bands[1].objects[1].geometry.left(), 210.25);

    TableDataSource data = people(40);
    Report withDots, withCommas;
    withDots.loadFromXml(dots);
    withCommas.loadFromXml(commas);
    withDots.setDataSource("d", &data);
    withCommas.setDataSource("d", &data);
    ASSERT_TRUE(withDots.prepare());
    ASSERT_TRUE(withCommas.prepare());
    ASSERT_GT(withDots.prepared().pages.size(), 1u);
    const auto expected = layoutOf(withDots.prepared());
    const auto actual = layoutOf(withCommas.prepared());
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t page = 0; page < expected.size(); ++page) {
        ASSERT_EQ(actual[page].size(), expected[page].size()) << "page " << page;
        for (size_t i = 0; i < expected[page].size(); ++i) {
            EXPECT_EQ(actual[page][i].text, expected[page][i].text);
            EXPECT_EQ(actual[page][i].rect, expected[page][i].rect) << expected[page][i].text.toStdString();
        }
    }
}

// A comma file saved unchanged must come back byte for byte. After an edit, new numbers are
// written with commas to match the file, and untouched values such as CreateDate keep their text.
TEST(OfficeTemplates, DecimalCommasAreKeptOnSaveAndChangedNumbersFollowTheFilesForm) {
    const QByteArray commas = withDecimalCommas(kFractionalList);
    ReportTemplate t = ReportTemplate::fromXml(commas);
    EXPECT_EQ(t.toXml(), commas);

    // objects[0] of bands[1] is the memo "Name", so the saved attribute string pairs its Name with
    // the new Left.
    t.pages[0].bands[1].objects[0].geometry.moveLeft(12.75);
    t.pages[0].bands[1].height = 30.5;
    const QString saved = QString::fromUtf8(t.toXml());
    EXPECT_TRUE(saved.contains("Name=\"Name\" Left=\"12,75\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("Height=\"30,5\""));
    EXPECT_TRUE(saved.contains("ReportOptions.CreateDate=\"43645,79\""));
    // Reading the saved comma text back restores the edited value exactly.
    EXPECT_DOUBLE_EQ(ReportTemplate::fromXml(t.toXml()).pages[0].bands[1].objects[0].geometry.left(), 12.75);
}

namespace {

// A form laid out on the page itself, with a list below its letterhead.
const char* kForm = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="148" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMemoView Name="Letterhead" Left="400" Top="0" Width="300" Height="20" Text="ACME Office, page [Page#] of [TotalPages#]"/>
    <TfrxShapeView Name="Box" Left="0" Top="440" Width="700" Height="40"/>
    <TfrxMasterData Name="MasterData1" Left="0" Top="60" Width="718" Height="30" DataSet="d" DataSetName="d">
      <TfrxMemoView Name="Name" Left="0" Top="0" Width="300" Height="20" Text="[d.&#34;name&#34;]"/>
    </TfrxMasterData>
    <TfrxMemoView Name="Signature" Left="20" Top="450" Width="300" Height="20" Text="Signed: ____"/>
  </TfrxReportPage>
</TfrxReport>
)";

}  // namespace

// The page holds one data band and three loose objects: the letterhead, the box and the signature.
// Thirty rows need at least two pages. On each page every loose object must appear at the margin
// plus its own offset, and Page# and TotalPages# are filled in per page.
TEST(OfficeTemplates, ObjectsOutsideBandsPrintOnEveryPageAtTheirPlace) {
    const ReportTemplate t = ReportTemplate::fromXml(kForm);
    ASSERT_EQ(t.pages[0].bands.size(), 1u);
    ASSERT_EQ(t.pages[0].objects.size(), 3u);
    EXPECT_TRUE(t.unsupportedItems().isEmpty());
    EXPECT_EQ(t.toXml(), QByteArray(kForm));

    TableDataSource data = people(30);
    Report report;
    report.loadFromXml(kForm);
    report.setDataSource("d", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    ASSERT_GE(r.pages.size(), 2u);
    for (size_t i = 0; i < r.pages.size(); ++i) {
        // i counts from 0, so the printed page number is i + 1 and the total is the page count.
        const QString head = QString("ACME Office, page %1 of %2").arg(i + 1).arg(r.pages.size());
        const Primitive* letterhead = findText(r.pages[i], head);
        ASSERT_NE(letterhead, nullptr) << "page " << i;
        EXPECT_DOUBLE_EQ(letterhead->rect.left(), kLeft + 400);
        EXPECT_DOUBLE_EQ(letterhead->rect.top(), kTop);
        const Primitive* signature = findText(r.pages[i], "Signed: ____");
        ASSERT_NE(signature, nullptr);
        EXPECT_DOUBLE_EQ(signature->rect.top(), kTop + 450);
        // Exactly one matching rectangle per page shows that the shape is printed once on each
        // page, not once per band or row.
        int boxes = 0;
        for (const auto& p : r.pages[i].primitives)
            if (p.kind == Primitive::Kind::Rect && p.rect == QRectF(kLeft, kTop + 440, 700, 40)) ++boxes;
        EXPECT_EQ(boxes, 1);
    }
    // The rows still flow from the top of the page and end at its bottom margin.
    EXPECT_EQ(r.pages[0].bands.front().bandName, "Page1");
    // The first placed band carries the page's name. Row 1 sits at the top margin even though the
    // data band's Top attribute is 60.
    EXPECT_EQ(findText(r.pages[0], "Person 1")->rect.top(), kTop);
}

// The saved order must stay letterhead, data band, signature, as in the source. The edited text
// and height are written out, and rereading still finds three loose objects.
TEST(OfficeTemplates, ObjectsOutsideBandsKeepTheirPlaceAmongTheBandsOnSave) {
    ReportTemplate t = ReportTemplate::fromXml(kForm);
    t.pages[0].objects[2].text = "Signed by the manager";
    t.pages[0].bands[0].height = 32;
    const QString saved = QString::fromUtf8(t.toXml());
    const qsizetype letterhead = saved.indexOf("Name=\"Letterhead\"");
    const qsizetype data = saved.indexOf("Name=\"MasterData1\"");
    const qsizetype signature = saved.indexOf("Name=\"Signature\"");
    EXPECT_LT(letterhead, data);
    EXPECT_LT(data, signature);
    EXPECT_TRUE(saved.contains("Text=\"Signed by the manager\""));
    EXPECT_EQ(ReportTemplate::fromXml(t.toXml()).pages[0].objects.size(), 3u);
}

TEST(OfficeTemplates, AMissingDataSourcePrintsNothingAndTheReportSaysWhich) {
    // Two master bands walk data sets. Only frxDBDataset1 is bound below, and "xPlanner" is never
    // provided.
    const QByteArray xml =
        fixtures::report(band("TfrxReportTitle", "Title", 0, 30, memo("T", 0, 0, 300, 20, "Staff")) +
                         band("TfrxMasterData", "MasterData1", 40, 20,
                              memo("Row", 0, 0, 300, 20, "[frxDBDataset1.\"name\"]"), "DataSetName=\"frxDBDataset1\"") +
                         band("TfrxMasterData", "MasterData2", 80, 20, memo("Other", 0, 0, 300, 20, "[x.\"v\"]"),
                              "DataSetName=\"xPlanner\"") +
                         band("TfrxReportSummary", "Summary", 120, 20, memo("S", 0, 0, 300, 20, "End")));
    TableDataSource data = people(3);
    Report report;
    report.loadFromXml(xml);
    report.setDataSource("frxDBDataset1", &data);
    ASSERT_TRUE(report.prepare());
    const PreparedReport& r = report.prepared();
    // The unbound band adds no text, the title, rows and summary still print in order, and exactly
    // one warning names the missing source.
    EXPECT_EQ(fixtures::allTexts(r), (QStringList{"Staff", "Person 1", "Person 2", "Person 3", "End"}));
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings[0].toStdString(),
              "The data source \"xPlanner\" is not available: the bands that walk it printed nothing.");
}

TEST(OfficeTemplates, TheDesignerOpensTheTemplatesAndSavesThemUnchanged) {
    QTemporaryDir dir;
    // Each of the three inputs is written to a file and opened through the designer. The document
    // must not count as modified, and saving must reproduce the input bytes.
    for (const QByteArray& xml : {QByteArray(kFractionalList), withDecimalCommas(kFractionalList), QByteArray(kForm)}) {
        const QString path = dir.filePath("t.fr3");
        QFile file(path);
        // The same path is reused on each pass, and Truncate ensures a shorter template leaves no
        // bytes of the previous one behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();
        designer::DesignDocument doc;
        try {
            doc.load(path);
        } catch (const ReportError& e) {
            // A ReportError from loading becomes a fatal failure showing its message, which ends
            // this test.
            FAIL() << e.message().toStdString();
        }
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(doc.toXml(), xml);
    }
}
