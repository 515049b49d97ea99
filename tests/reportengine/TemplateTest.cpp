/*
 * Reads a template in the classic designer's XML format into ReportTemplate and checks the parsed
 * values, faithful write-back and the handling of other encodings. kTemplate mixes elements the
 * engine uses with ones it only carries along. The round-trip tests require toXml to keep those,
 * keep element order and return an unedited file byte for byte, while an edit changes only the
 * attributes touched. Further tests cover saving through files, embedded pictures and malformed
 * input.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

using namespace reportengine;

namespace {

// A template as the classic designer writes it, with things this engine does not understand: a
// data page, a style element, a bar code, a highlight child and attributes it ignores.
const char* kTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9.72" DotMatrixReport="False" IniFile="\Software\Fast Reports" ReportOptions.Name="Staff list" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/>
  </Datasets>
  <Variables>
    <item Name=" Report"/>
    <item Name="SQL" Value="'select * from employees'"/>
    <item Name="Hours" Value="False"/>
  </Variables>
  <Style>
    <item Name="Title" Color="536870911" Font.Name="Arial"/>
  </Style>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="297" PaperHeight="210" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" ColumnWidth="0" ColumnPositions.Text="" HGuides.Text="" VGuides.Text="" Orientation="poLandscape">
    <TfrxPageHeader Name="PageHeader1" Height="22.67718" Left="0" Top="18.89765" Width="1046.92981" PrintOnFirstPage="False">
      <TfrxMemoView Name="Memo1" Left="3.77953" Top="0" Width="200" Height="18.89765" ShowHint="False" Font.Charset="1" Font.Color="255" Font.Height="-16" Font.Name="Arial" Font.Style="3" Frame.Typ="12" Frame.Width="2" HAlign="haCenter" VAlign="vaCenter" ParentFont="False" Text="Line one&#13;&#10;Line two">
        <Highlight Font.Color="255" Condition="Value &#60; 0"/>
      </TfrxMemoView>
      <TfrxBarCodeView Name="BarCode1" Left="300" Top="0" Width="79" Height="20" BarType="bcCode39" Expression="&#60;frxDBDataset1.&#34;id&#34;&#62;"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="18.89765" Left="0" Top="102.04731" Width="1046.92981" ColumnWidth="0" ColumnGap="0" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" RowCount="0" Stretched="True" KeepTogether="True">
      <TfrxMemoView Name="Memo2" Left="0" Top="0" Width="300" Height="18.89765" DataField="employee_name" DataSet="frxDBDataset1" DataSetName="frxDBDataset1" StretchMode="smActualHeight" DisplayFormat.FormatStr="%2.2f" DisplayFormat.Kind="fkNumeric" Color="15790320" Text=""/>
      <TfrxShapeView Name="Shape1" Left="310" Top="0" Width="30" Height="18" Shape="skEllipse" Color="65280"/>
      <TfrxLineView Name="Line1" Left="0" Top="18" Width="1046" Height="0" Frame.Typ="4" Frame.Color="8421504"/>
      <TfrxCheckBoxView Name="CheckBox1" Left="350" Top="0" Width="18" Height="18" CheckStyle="csCheck" Expression="&#60;frxDBDataset1.&#34;checked_in&#34;&#62; = 1"/>
    </TfrxMasterData>
    <TfrxGroupHeader Name="GroupHeader1" Height="20" Top="80" Width="1046" Condition="frxDBDataset1.&#34;dept&#34;" ReprintOnNewPage="True"/>
  </TfrxReportPage>
</TfrxReport>
)";

// Looks only on the first page, and throws so that a missing band fails the test with its name
// instead of crashing.
const Band& bandNamed(const ReportTemplate& t, const QString& name) {
    for (const auto& b : t.pages.front().bands)
        if (b.name == name) return b;
    throw std::runtime_error("no band " + name.toStdString());
}

// Throws on a missing object for the same reason as bandNamed.
const ReportObject& objectNamed(const Band& band, const QString& name) {
    for (const auto& o : band.objects)
        if (o.name == name) return o;
    throw std::runtime_error("no object " + name.toStdString());
}

// The XML of a template with all insignificant layout removed, for comparing two saves.
QString canonical(const QByteArray& xml) { return QString::fromUtf8(ReportTemplate::fromXml(xml).toXml()); }

}  // namespace

TEST(ReportTemplate, ReadsPagesBandsAndObjects) {
    const ReportTemplate t = ReportTemplate::fromXml(kTemplate);
    ASSERT_EQ(t.pages.size(), 1u);
    const ReportPage& page = t.pages.front();
    // Orientation="poLandscape" sets landscape, while PaperWidth is kept as given, 297.
    EXPECT_DOUBLE_EQ(page.paperWidth, 297);
    EXPECT_TRUE(page.landscape);
    // The dataset list comes from DataSetName in the Datasets section, and reportName from
    // ReportOptions.Name.
    EXPECT_EQ(t.dataSetNames, QStringList{"frxDBDataset1"});
    EXPECT_EQ(t.reportName(), "Staff list");

    const Band& header = bandNamed(t, "PageHeader1");
    EXPECT_EQ(header.kind, BandKind::PageHeader);
    // PrintOnFirstPage="False" maps to printOnFirstPage.
    EXPECT_FALSE(header.printOnFirstPage);
    const ReportObject& title = objectNamed(header, "Memo1");
    // The encoded CR LF pair in Text reads as a single "\n".
    EXPECT_EQ(title.text, "Line one\nLine two");
    // Font.Height -16 gives a pixel size of 16, and Font.Style 3 sets both bold and italic.
    EXPECT_EQ(title.font.pixelSize(), 16);
    EXPECT_TRUE(title.font.bold());
    EXPECT_TRUE(title.font.italic());
    // Font.Color 255 is red, with red kept in the low byte.
    EXPECT_EQ(title.fontColor, QColor(255, 0, 0));
    // Frame.Typ 12 selects the top and bottom sides.
    EXPECT_EQ(title.frame.sides, Frame::Top | Frame::Bottom);
    EXPECT_DOUBLE_EQ(title.frame.width, 2.0);
    EXPECT_EQ(title.hAlign, HAlign::Center);
    EXPECT_EQ(title.vAlign, VAlign::Center);
    EXPECT_EQ(objectNamed(header, "BarCode1").kind, ObjectKind::BarCode);
    EXPECT_EQ(objectNamed(header, "BarCode1").barType, "bcCode39");

    const Band& data = bandNamed(t, "MasterData1");
    EXPECT_EQ(data.kind, BandKind::MasterData);
    EXPECT_EQ(data.dataSetName, "frxDBDataset1");
    // Stretched="True" on the band reads as canGrow.
    EXPECT_TRUE(data.canGrow);
    EXPECT_TRUE(data.keepTogether);
    const ReportObject& name = objectNamed(data, "Memo2");
    // Memo2 has an empty Text but a DataField, so its effective text is built as
    // [dataset."field"].
    EXPECT_EQ(name.effectiveText(), "[frxDBDataset1.\"employee_name\"]");
    EXPECT_EQ(name.stretch, StretchMode::ActualHeight);
    EXPECT_EQ(name.formatKind, FormatKind::Numeric);
    // 15790320 is 0xF0F0F0, grey 240 in each channel.
    EXPECT_EQ(name.fill, QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(objectNamed(data, "Shape1").shape, ShapeKind::Ellipse);
    EXPECT_EQ(objectNamed(data, "Shape1").fill, QColor(0, 255, 0));
    // 8421504 is 0x808080, grey 128.
    EXPECT_EQ(objectNamed(data, "Line1").frame.color, QColor(128, 128, 128));
    EXPECT_FALSE(objectNamed(data, "CheckBox1").checkIsCross);
    EXPECT_TRUE(objectNamed(data, "CheckBox1").compiledCheck != nullptr);

    const Band& group = bandNamed(t, "GroupHeader1");
    // The entity-encoded quotes in Condition read back as plain quotes.
    EXPECT_EQ(group.condition, "frxDBDataset1.\"dept\"");
    EXPECT_TRUE(group.reprintOnNewPage);
    // The bar code is drawn; the data page is not on a report page, so nothing is left undrawn.
    EXPECT_EQ(t.unsupportedItems(), QStringList{});
}

TEST(ReportTemplate, RoundTripKeepsWhatTheEngineDoesNotUnderstand) {
    const ReportTemplate t = ReportTemplate::fromXml(kTemplate);
    const QString saved = QString::fromUtf8(t.toXml());
    // Each fragment is something kTemplate carries that the engine ignores or only stores; the
    // saved XML must still hold it with its original escaping.
    for (const char* kept :
         {"ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\"", "<Style>", "<TfrxDataPage", "Name=\" Report\"",
          "<Highlight", "Condition=\"Value &#60; 0\"", "BarType=\"bcCode39\"", "ShowHint=\"False\"", "ColumnGap=\"0\"",
          "PaperSize=\"9\"", "Text=\"Line one&#13;&#10;Line two\""}) {
        EXPECT_TRUE(saved.contains(QString::fromUtf8(kept))) << kept;
    }
    // Saving what was read and reading it again changes nothing more.
    EXPECT_EQ(canonical(t.toXml()), saved);
    // Element order is kept: the style and data page stay before the report page.
    EXPECT_LT(saved.indexOf("<Style>"), saved.indexOf("<TfrxReportPage"));
    // Datasets also stays before Variables, as in the source.
    EXPECT_LT(saved.indexOf("<Datasets>"), saved.indexOf("<Variables>"));
}

TEST(ReportTemplate, AnUnchangedTemplateIsWrittenBackByteForByte) {
    const QByteArray crlf = QByteArray(kTemplate).replace("\n", "\r\n");
    // Four inputs, each expected back unchanged: plain, with CRLF line ends, with a leading UTF-8
    // byte order mark, and a hand-written file with single quotes, comments, extra spaces, a tab
    // and trailing blank lines.
    for (const QByteArray& original :
         {QByteArray(kTemplate), crlf, "\xEF\xBB\xBF" + QByteArray(kTemplate),
          QByteArray("<?xml version='1.0'?>\n<!-- kept -->\n<TfrxReport  A = 'x&amp;y' >\n\t<TfrxReportPage Name=\"P\">"
                     "<!-- note --><TfrxReportTitle Name=\"T\" Height=\"20\"></TfrxReportTitle></TfrxReportPage>"
                     "\n</TfrxReport >\n\n")}) {
        EXPECT_EQ(ReportTemplate::fromXml(original).toXml().toStdString(), original.toStdString());
    }
}

TEST(ReportTemplate, TemplatesInOtherEncodingsAreStillRead) {
    // Only the declaration changes; the bytes are the QString's UTF-16 code units in host byte
    // order.
    const QString xml = QString::fromUtf8(kTemplate).replace("encoding=\"utf-8\"", "encoding=\"UTF-16\"");
    const QByteArray utf16(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    // The data is read both without and with a leading byte order mark; the three bands are the
    // header, master data and group header, and the data page is not counted.
    for (const QByteArray& data : {utf16, QByteArray("\xFF\xFE", 2) + utf16}) {
        const ReportTemplate t = ReportTemplate::fromXml(data);
        ASSERT_EQ(t.pages.size(), 1u);
        EXPECT_EQ(t.pages[0].bands.size(), 3u);
    }
    // The title gains a non-ASCII letter stored as one Latin-1 byte, which must read back as the
    // same text.
    QByteArray latin1 = QString::fromUtf8(kTemplate)
                            .replace("encoding=\"utf-8\"", "encoding=\"ISO-8859-1\"")
                            .replace("Staff list", QString::fromUtf8("Stäff list"))
                            .toLatin1();
    EXPECT_EQ(ReportTemplate::fromXml(latin1).reportName(), QString::fromUtf8("Stäff list"));
}

TEST(ReportTemplate, TextBesideChildElementsSavesTheSameEachTime) {
    // Read without its own text kept (a Latin-1 file), an element with text beside its children is
    // written without added blanks, so saving what was read again changes nothing.
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TfrxReport><TfrxReportPage Name=\"P\">"
                              "<TfrxMasterData Name=\"M\" Height=\"20\">\n `  <TfrxMemoView Name=\"A\" Text=\"\xE9\"/>"
                              "<TfrxMemoView Name=\"B\"/> x </TfrxMasterData></TfrxReportPage></TfrxReport>";
    const QByteArray saved = ReportTemplate::fromXml(latin1).toXml();
    EXPECT_EQ(ReportTemplate::fromXml(saved).toXml().toStdString(), saved.toStdString());
    // Memo A's Latin-1 text must still read as é after the resave.
    EXPECT_EQ(ReportTemplate::fromXml(saved).pages[0].bands[0].objects[0].text, QString::fromUtf8("é"));
}

TEST(ReportTemplate, AnEditChangesOnlyWhatWasEdited) {
    ReportTemplate t = ReportTemplate::fromXml(kTemplate);
    // bands[1] is MasterData1 and bands[2] is GroupHeader1, in file order; objects[2] of the data
    // band is Line1.
    Band& data = t.pages.front().bands[1];
    data.objects[0].geometry.moveLeft(40);
    data.objects[2].frame.color = QColor(255, 0, 0);
    ReportObject added;
    added.name = "Memo9";
    added.geometry = QRectF(0, 0, 50, 20);
    added.text = "new";
    added.font = QFont("Arial");
    added.font.setPixelSize(13);
    t.pages.front().bands[2].objects.push_back(added);
    // The expected output is the source with only these three edits; the self-closing group header
    // opens to hold Memo9 at the file's indentation, and Memo9 carries only Name, Width, Height
    // and Text, its zero Left and Top and its font adding no attributes.
    QByteArray expected = kTemplate;
    expected.replace("<TfrxMemoView Name=\"Memo2\" Left=\"0\"", "<TfrxMemoView Name=\"Memo2\" Left=\"40\"");
    expected.replace("Frame.Typ=\"4\" Frame.Color=\"8421504\"", "Frame.Typ=\"4\" Frame.Color=\"255\"");
    expected.replace("ReprintOnNewPage=\"True\"/>",
                     "ReprintOnNewPage=\"True\">\n      <TfrxMemoView Name=\"Memo9\" Width=\"50\" Height=\"20\" "
                     "Text=\"new\"/>\n    </TfrxGroupHeader>");
    EXPECT_EQ(t.toXml().toStdString(), expected.toStdString());
}

TEST(ReportTemplate, ChangesAreSavedAndReadBack) {
    ReportTemplate t = ReportTemplate::fromXml(kTemplate);
    // quotedVariableValue wraps the text in single quotes and doubles the inner one, giving
    // 'O''Brien $'.
    t.setVariable("varCurrencyStr", quotedVariableValue("O'Brien $"));
    t.setVariable("SQL", "'select id from employees'");
    Band& data = t.pages.front().bands[1];
    data.objects[0].text = "Name: [frxDBDataset1.\"employee_name\"]\nsecond line";
    data.objects[0].font.setBold(true);
    data.objects[0].hAlign = HAlign::Right;
    // An invalid QColor removes the shape's fill, which must read back as invalid.
    data.objects[1].fill = QColor();
    data.height = 40;

    QTemporaryDir dir;
    const QString path = dir.filePath("changed.fr3");
    t.saveToFile(path);
    Report report;
    report.loadFromFile(path);
    const ReportTemplate& back = report.reportTemplate();
    EXPECT_EQ(report.variableText("varCurrencyStr").toString(), "'O''Brien $'");
    // Asking for "sql" finds "SQL", so variable names match ignoring case.
    EXPECT_EQ(report.variableText("sql").toString(), "'select id from employees'");
    // An unknown variable gives a null QVariant, and hasVariable returns false for it.
    EXPECT_TRUE(report.variableText("NoSuchVariable").isNull());
    EXPECT_FALSE(report.hasVariable("NoSuchVariable"));
    const Band& data2 = back.pages.front().bands[1];
    EXPECT_DOUBLE_EQ(data2.height, 40);
    EXPECT_EQ(data2.objects[0].text, "Name: [frxDBDataset1.\"employee_name\"]\nsecond line");
    EXPECT_TRUE(data2.objects[0].font.bold());
    EXPECT_EQ(data2.objects[0].hAlign, HAlign::Right);
    EXPECT_FALSE(data2.objects[1].fill.isValid());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The untouched Style section must survive a save through a file.
    EXPECT_TRUE(file.readAll().contains("<Style>"));
}

TEST(ReportTemplate, PicturesSurviveARoundTrip) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    ReportTemplate t = ReportTemplate::fromXml(
        R"(<TfrxReport><TfrxReportPage Name="P"><TfrxReportTitle Name="T" Height="50"><TfrxPictureView Name="Picture1" Width="40" Height="30"/></TfrxReportTitle></TfrxReportPage></TfrxReport>)");
    // The image exists only in memory; toXml must embed it so that reading back restores its size
    // and colour.
    t.pages[0].bands[0].objects[0].picture = image;
    const ReportTemplate back = ReportTemplate::fromXml(t.toXml());
    const QImage read = back.pages[0].bands[0].objects[0].picture;
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), image.size());
    EXPECT_EQ(read.pixelColor(1, 1), QColor(10, 20, 30));
}

TEST(ReportTemplate, BadFilesGiveClearErrors) {
    // An unclosed element, a root other than TfrxReport, and empty input must each throw
    // ReportError.
    EXPECT_THROW(ReportTemplate::fromXml("<TfrxReport><unclosed></TfrxReport>"), ReportError);
    EXPECT_THROW(ReportTemplate::fromXml("<html/>"), ReportError);
    EXPECT_THROW(ReportTemplate::fromXml(""), ReportError);
    Report report;
    QTemporaryDir folder;
    // A folder path cannot be read as a template file and must throw ReportError as well.
    EXPECT_THROW(report.loadFromFile(folder.path()), ReportError);
}
