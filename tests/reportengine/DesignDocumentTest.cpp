/*
 * Tests of DesignDocument, the designer's editing model over a ReportTemplate. The fixture loads
 * kReport afresh for each test, then edits through the document's API: selecting, moving,
 * resizing, adding bands, dropping fields, pasting and deleting. The tests check the objects and
 * bands that result, the saved XML, the undo stack and the hit tests that map a page point to an
 * object, band or band edge. Every edit goes through the undo stack, so undoing them all must give
 * back the loaded bytes exactly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "reportengine/designer/DesignDocument.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

// Holds an attribute unknown to the engine, a bar code and the entities &amp; and &#34;, so a
// byte-for-byte round trip shows that each of them is kept as written.
const char* kReport = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" ReportOptions.Name="Staff" Unknown="kept">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="20" Width="718" Height="40">
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="300" Height="24" Text='Staff &amp; hours' Font.Height="-20"/>
    </TfrxReportTitle>
    <TfrxHeader Name="Header1" Left="0" Top="80" Width="718" Height="22"/>
    <TfrxMasterData Name="MasterData1" Left="0" Top="122" Width="718" Height="18" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="Name" Left="0" Top="0" Width="200" Height="18" Text="[frxDBDataset1.&#34;name&#34;]"/>
      <TfrxBarCodeView Name="Code" Left="300" Top="0" Width="80" Height="18" BarType="bcCode39"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

class DesignDocumentTest : public testing::Test {
protected:
    // A new document is loaded for each test, so edits made in one test never reach another.
    void SetUp() override { doc.loadTemplate(ReportTemplate::fromXml(kReport), "staff.fr3"); }
    DesignDocument doc;
};

TEST_F(DesignDocumentTest, EveryEditUndoneGivesBackTheFileByteForByte) {
    const QByteArray original(kReport);
    // Before any edit, saving gives back the loaded file exactly, which the undo check at the end
    // depends on.
    ASSERT_EQ(doc.toXml(), original);
    doc.select({"Name"});
    doc.moveSelection(8, 4);
    doc.resizeSelection(20, 0);
    doc.resizeBand("Header1", 40);
    doc.addBand(BandKind::PageFooter);
    doc.insertObject(ObjectKind::Memo, "PageFooter1", QRectF(0, 0, 80, 18));
    doc.editObjects({"Title"}, "font", [](ReportObject& o) { o.font.setBold(true); });
    doc.setVariable("SQL", "select name from employees");
    doc.dropField("frxDBDataset1", "hours", "MasterData1", {220, 0});
    EXPECT_TRUE(doc.isModified());
    EXPECT_NE(doc.toXml(), original);
    const QByteArray edited = doc.toXml();
    while (doc.undoStack().canUndo()) doc.undoStack().undo();
    EXPECT_EQ(doc.toXml().toStdString(), original.toStdString());
    EXPECT_FALSE(doc.isModified());
    while (doc.undoStack().canRedo()) doc.undoStack().redo();
    EXPECT_EQ(doc.toXml(), edited);
}

TEST_F(DesignDocumentTest, BandsTakeThePlaceOfTheirKindAndStackWithGaps) {
    doc.newTemplate();
    // The kinds are added in a scrambled order on purpose, so the expected order below comes from
    // the kinds and not from the order of the calls.
    for (BandKind kind : {BandKind::PageFooter, BandKind::MasterData, BandKind::ReportTitle, BandKind::DetailData,
                          BandKind::GroupHeader, BandKind::ReportSummary, BandKind::PageHeader, BandKind::Footer,
                          BandKind::GroupFooter, BandKind::Header})
        doc.addBand(kind);
    EXPECT_EQ(doc.bandNamesInOrder(),
              (QStringList{"ReportTitle1", "PageHeader1", "Header1", "GroupHeader1", "MasterData1", "DetailData1",
                           "GroupFooter1", "Footer1", "ReportSummary1", "PageFooter1"}));
    // Stacking rule: the first band's top is kBandGap, and each next top is the previous top plus
    // that band's height plus kBandGap.
    double expectedTop = DesignDocument::kBandGap;
    for (const Band& b : doc.page().bands) {
        EXPECT_DOUBLE_EQ(b.top, expectedTop) << b.name.toStdString();
        expectedTop += b.height + DesignDocument::kBandGap;
    }
    // MasterData1 took frxDBDataset1, so the detail band added later gets the next name,
    // frxDBDataset2, and both names join the template's list.
    EXPECT_EQ(doc.band("DetailData1")->dataSetName, "frxDBDataset2");
    EXPECT_EQ(doc.reportTemplate().dataSetNames, (QStringList{"frxDBDataset1", "frxDBDataset2"}));
    // Saved in the order they stand, as wide as the printing area.
    const QString xml = QString::fromUtf8(doc.toXml());
    EXPECT_TRUE(
        xml.contains(R"(<TfrxReportTitle Name="ReportTitle1" Left="0" Top="20" Width="718.1102362" Height="40"/>)"))
        << xml.toStdString();
    EXPECT_LT(xml.indexOf("ReportTitle1"), xml.indexOf("MasterData1"));
    EXPECT_LT(xml.indexOf("MasterData1"), xml.indexOf("PageFooter1"));
}

// Moves passed the same third argument merge into one undo step: 4 right, 4 right and 4 down add
// up to (8, 4), and a single undo goes back to (0, 0).
TEST_F(DesignDocumentTest, ArrowKeyMovesOfOneSelectionCanMergeIntoOneStep) {
    doc.select({"Name"});
    doc.moveSelection(4, 0, 7);
    doc.moveSelection(4, 0, 7);
    doc.moveSelection(0, 4, 7);
    EXPECT_EQ(doc.undoStack().count(), 1);
    EXPECT_EQ(doc.object("Name")->geometry.topLeft(), QPointF(8, 4));
    doc.undoStack().undo();
    EXPECT_EQ(doc.object("Name")->geometry.topLeft(), QPointF(0, 0));
}

TEST_F(DesignDocumentTest, FieldsDroppedOnAMasterGetACaptionInItsHeaderAndElsewhereNone) {
    // The drop point (301, 3) lands at (300, 0), with a width of 120 and the master band's full
    // height of 18.
    const QString bound = doc.dropField("frxDBDataset1", "dept", "MasterData1", {301, 3});
    EXPECT_EQ(doc.object(bound)->geometry, QRectF(300, 0, 120, 18)) << "snapped, inside the band";
    EXPECT_EQ(doc.bandOfObject(bound + "Caption"), "Header1") << "the data header comes before the page header";
    EXPECT_EQ(doc.object(bound + "Caption")->text, "dept");
    EXPECT_EQ(doc.undoStack().count(), 1) << "field and caption are one step";

    // A summary band gets the field without a caption. A data set name the template did not know
    // yet is added to its list.
    doc.addBand(BandKind::ReportSummary);
    const QString total = doc.dropField("frxDBDataset2", "x", "ReportSummary1", {0, 0});
    EXPECT_EQ(doc.object(total + "Caption"), nullptr);
    EXPECT_TRUE(doc.reportTemplate().dataSetNames.contains("frxDBDataset2"));
}

TEST_F(DesignDocumentTest, PastedObjectsGetFreeNamesAndKeepWhatTheyHold) {
    // Copying serialises the selection to bytes, and pasting them into Header1 returns the new
    // names in the order copied.
    doc.select({"Name", "Code"});
    const QByteArray copied = doc.copySelection();
    const QStringList pasted = doc.paste(copied, "Header1");
    ASSERT_EQ(pasted.size(), 2);
    // The template has no object named Memo1, so the pasted memo takes that name while its text
    // stays the same.
    EXPECT_EQ(pasted[0], "Memo1");
    EXPECT_EQ(doc.object("Memo1")->text, "[frxDBDataset1.\"name\"]");
    EXPECT_EQ(doc.object(pasted[1])->className(), "TfrxBarCodeView");
    EXPECT_EQ(doc.object(pasted[1])->node.attribute("BarType"), "bcCode39") << "what the engine cannot show survives";
    EXPECT_EQ(doc.selectedObjects(), pasted);
    // Bytes that are not a template paste nothing and give back an empty list.
    EXPECT_TRUE(doc.paste("not a template", "Header1").isEmpty());
}

TEST_F(DesignDocumentTest, HitTestsFindObjectsBandsAndLowerEdges) {
    const Band& master = *doc.band("MasterData1");
    const QRectF area = doc.bandRect(master);
    // bandRect is in page coordinates: the top margin plus the band's Top of 122.
    EXPECT_DOUBLE_EQ(area.top(), 10 * kUnitsPerMm + 122);
    // Name spans 0 to 200 across and 0 to 18 down, so (50, 9) hits it, while (250, 9) falls in the
    // gap before Code at 300 and hits only the band.
    EXPECT_EQ(doc.objectAt(area.topLeft() + QPointF(50, 9)), "Name");
    EXPECT_EQ(doc.objectAt(area.topLeft() + QPointF(250, 9)), "");
    EXPECT_EQ(doc.bandAt(area.topLeft() + QPointF(250, 9)), "MasterData1");
    EXPECT_EQ(doc.bandAt(doc.bandCaptionRect(master).center()), "MasterData1");
    // With a tolerance of 2, a point 1 below the band's bottom edge counts as that edge, and a
    // point 5 below does not.
    EXPECT_EQ(doc.bandEdgeAt(QPointF(area.center().x(), area.bottom() + 1), 2), "MasterData1");
    EXPECT_EQ(doc.bandEdgeAt(QPointF(area.center().x(), area.bottom() + 5), 2), "");
}

TEST_F(DesignDocumentTest, DeletingAnObjectDropsItFromTheSelection) {
    QSignalSpy selection(&doc, &DesignDocument::selectionChanged);
    doc.select({"Name", "Title"});
    doc.deleteSelection();
    EXPECT_TRUE(doc.selectedObjects().isEmpty());
    EXPECT_EQ(doc.object("Name"), nullptr);
    // Selecting and then deleting each change the selection, so at least two signals are expected.
    EXPECT_GE(selection.count(), 2);
    // With no object selected and only a band selected, Delete removes the band and clears the
    // band selection.
    doc.selectBand("Header1");
    doc.deleteSelection();
    EXPECT_EQ(doc.band("Header1"), nullptr) << "with no object selected, Delete removes the band";
    EXPECT_TRUE(doc.selectedBand().isEmpty());
}

}  // namespace
