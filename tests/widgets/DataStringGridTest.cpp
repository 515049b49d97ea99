/*
 * Exercises TDataStringGridModel, a string grid whose row 0 is a title row and whose first
 * FixedCols columns are fixed, and TDataStringGrid, the view that owns one and hands it out
 * through Grid(). Fill and Column build and read grids with no fixed column, and the fixture gives
 * each test a temporary folder for export, import and settings files. Model tests call the grid
 * methods directly, while view tests drive the header, keys and clipboard and then check the
 * model. Model index row 0 is grid row 1, because the title row is not a model row.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include "settings/IniFile.h"
#include "util/TextFiles.h"
#include "widgets/DataStringGrid.h"

namespace {

// Column 0 of the non-fixed rows, top to bottom.
QStringList Column(const TDataStringGridModel& grid, int col) {
    QStringList cells;
    // Starting at FixedRows skips the title row, so only data cells are listed.
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) cells << grid.Cells(col, r);
    return cells;
}

// A grid with a title row and no fixed column, filled with rows of cells.
void Fill(TDataStringGridModel& grid, const QList<QStringList>& rows, int cols = 2) {
    // Fixed columns are cleared first so that column 0 holds data that sorting, deleting and
    // editing may change.
    grid.SetFixedCols(0);
    grid.SetColCount(cols);
    // One more row than there is data, for the title row: data row r goes to grid row r + 1, so
    // three lists make RowCount 4.
    grid.SetRowCount(1 + int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid.SetCells(c, r + 1, rows[r][c]);
}

class DataStringGridTest : public ::testing::Test {
protected:
    // Paths inside the fixture's temporary folder; QTemporaryDir removes the folder and its files
    // when the fixture is destroyed.
    QString file(const QString& name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

}  // namespace

TEST_F(DataStringGridTest, PassesTheModelTesterThroughEveryOperation) {
    TDataStringGridModel grid;
    // In Fatal mode the tester checks the model's signals and indexes after every step below, so a
    // wrong begin or end insert or remove call stops the test at once.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Fill(grid, {{"b", "1"}, {"", ""}, {"A", "2"}, {"c", "3"}}, 3);
    grid.Sort(0, true);
    grid.InsertRow(2);
    grid.AddRow();
    grid.ExchangeRows(1, 3);
    grid.InsertColumn(1);
    grid.InsertColumnAfter(2);
    grid.MoveColumn(0, 3);
    grid.DeleteColumn(1);
    grid.DeleteRow(2);
    grid.PasteRowText(1, "x\ty");
    grid.setData(grid.index(0, 0), "edited");
    grid.TitleClick(1);
    grid.SetRowCount(2);
    grid.SetColCount(1);
    // Every step changes data, so Modified must end up true.
    EXPECT_TRUE(grid.Modified);
}

TEST_F(DataStringGridTest, SortsByOneColumnWithBlankRowsLast) {
    struct Case {
        QList<QStringList> rows;
        bool ascending;
        QStringList expected;
    };
    // The third case shows the order: digits before letters, letters without regard to case, and
    // "_" after them; "10" comes before "9" because cells compare as text, not as numbers. Blank
    // rows stay last even when sorting descending.
    const Case cases[] = {
        {{{"b"}, {""}, {"A"}, {""}}, true, {"A", "b", "", ""}},
        {{{"b"}, {""}, {"A"}, {""}}, false, {"b", "A", "", ""}},
        {{{"9"}, {"10"}, {"_"}, {"Z"}, {"a"}}, true, {"10", "9", "a", "Z", "_"}},
        // A row whose sort cell is empty but that holds text elsewhere is not blank.
        {{{"b", ""}, {"", "x"}, {"a", ""}}, true, {"", "a", "b"}},
    };
    for (const Case& c : cases) {
        TDataStringGridModel grid;
        Fill(grid, c.rows);
        // Cleared so that the check below shows Sort itself sets Modified.
        grid.Modified = false;
        grid.Sort(0, c.ascending);
        EXPECT_EQ(Column(grid, 0), c.expected);
        EXPECT_TRUE(grid.Modified);
    }
}

TEST_F(DataStringGridTest, TitleClicksAlternateTheDirectionWhicheverColumnIsClicked) {
    TDataStringGrid view;
    TDataStringGridModel& grid = view.Grid();
    Fill(grid, {{"a", "b", "2", "x"}, {"c", "a", "1", "y"}, {"b", "c", "3", "z"}}, 4);
    view.resize(800, 300);
    view.show();
    // The header has real geometry only once the window is exposed, and the clicks are aimed from
    // that geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.horizontalHeader();
    ASSERT_TRUE(header->isVisible());
    const auto clickTitle = [header](int col) {
        // Aims at the middle of section col in viewport coordinates, since sectionViewportPosition
        // is measured in the header's viewport.
        const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
        QTest::mouseMove(header->viewport(), at);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    // The first click, on column 2, sorts ascending; the next click, on column 3, sorts
    // descending, so the direction alternates with each click, not per column.
    clickTitle(2);
    EXPECT_EQ(Column(grid, 2), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    clickTitle(3);
    EXPECT_EQ(Column(grid, 3), (QStringList{"z", "y", "x"}));
    // The arrow shows the direction the next click sorts in.
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // With tcNone a title click no longer sorts: column 0 keeps the order b, c, a left by the
    // descending sort on column 3.
    grid.SortOnTitleClick = tcNone;
    clickTitle(0);
    EXPECT_EQ(Column(grid, 0), (QStringList{"b", "c", "a"}));
    grid.ResetSortIndicator();
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(DataStringGridTest, DownOnTheLastRowAddsARowAsConfigured) {
    struct Case {
        TOnKeyDown mode;
        QString lastRow;
        int key;
        bool adds;
    };
    const Case cases[] = {
        {kdAlways, "", Qt::Key_Down, true},
        {kdNever, "text", Qt::Key_Down, false},
        {kdLastRowNotEmpty, "", Qt::Key_Down, false},
        {kdLastRowNotEmpty, "text", Qt::Key_Down, true},
        {kdAlways, "", Qt::Key_Tab, true},
    };
    for (const Case& c : cases) {
        TDataStringGrid view;
        view.Grid().NewRowOnKeyDown = c.mode;
        Fill(view.Grid(), {{"first", ""}, {c.lastRow, ""}});
        view.show();
        view.setFocus();
        // Column 1 is the last column of the default two, and row 2 is the last data row of
        // RowCount 3; Tab from there counts like Down.
        view.SetCurrentCell(1, 2);
        QTest::keyClick(&view, Qt::Key(c.key));
        // Adding a row takes the title row plus two data rows from 3 to 4.
        EXPECT_EQ(view.Grid().RowCount(), c.adds ? 4 : 3) << int(c.mode) << " " << c.key;
    }
}

TEST_F(DataStringGridTest, DeletingRowsAndColumnsFollowsTheGridsRules) {
    TDataStringGridModel grid;
    Fill(grid, {{"only", "x"}});
    grid.DeleteRow(1);
    EXPECT_EQ(grid.RowCount(), 2) << "the only data row stays, emptied";
    EXPECT_EQ(grid.Cells(0, 1), "");
    grid.DeleteRow(0);
    EXPECT_EQ(grid.RowCount(), 2) << "the title row is never deleted";

    Fill(grid, {{"a", "b", "c"}}, 3);
    grid.DeleteColumn(2);
    EXPECT_EQ(grid.ColCount(), 2) << "without fixed columns a column is always removed";
    EXPECT_EQ(grid.Row(1), (QStringList{"a", "b"}));

    grid.SetColCount(3);
    // Here ColCount - FixedCols is 3 - 1 = 2, so deleting column 2 blanks its cells instead of
    // removing it, while deleting column 1 afterwards removes it and leaves 2 columns.
    grid.SetFixedCols(1);
    grid.SetCells(2, 1, "c");
    grid.DeleteColumn(2);
    EXPECT_EQ(grid.ColCount(), 3) << "ColCount - FixedCols stays as an empty column";
    EXPECT_EQ(grid.Cells(2, 1), "");
    grid.DeleteColumn(1);
    EXPECT_EQ(grid.ColCount(), 2);
    grid.DeleteColumn(0);
    EXPECT_EQ(grid.ColCount(), 2) << "a fixed column is never deleted";
}

TEST_F(DataStringGridTest, RowsAndColumnsInsertAndMoveInPlace) {
    TDataStringGridModel grid;
    Fill(grid, {{"1"}, {"2"}, {"3"}, {"4"}}, 1);
    // Row 1 is taken out and put in at row 3, so 1, 2, 3, 4 becomes 2, 3, 1, 4.
    grid.ExchangeRows(1, 3);
    EXPECT_EQ(Column(grid, 0), (QStringList{"2", "3", "1", "4"})) << "a move, not a swap";
    // An empty row goes in before grid row 2, the second data row.
    grid.InsertRow(2);
    EXPECT_EQ(Column(grid, 0), (QStringList{"2", "", "3", "1", "4"}));

    Fill(grid, {{"a", "b", "c"}}, 3);
    grid.SetCells(0, 0, "A");
    // InsertColumn(1) adds a column before column 1, giving a, "", b, c; InsertColumnAfter(2) then
    // adds one after column 2, which now holds b.
    grid.InsertColumn(1);
    grid.InsertColumnAfter(2);
    EXPECT_EQ(grid.Row(1), (QStringList{"a", "", "b", "", "c"}));
    // Also a move: a leaves position 0 and lands at the end, and the others shift left by one.
    grid.MoveColumn(0, 4);
    EXPECT_EQ(grid.Row(1), (QStringList{"", "b", "", "c", "a"}));
    EXPECT_EQ(grid.Cells(4, 0), "A") << "the title moves with its column";
}

TEST_F(DataStringGridTest, DraggingATitleMovesTheColumnsCells) {
    TDataStringGrid view;
    view.SetColumnsDraggable(true);
    Fill(view.Grid(), {{"a", "b", "c"}}, 3);
    // moveSection does what a title drag does. The view turns it into a move of the model's cells
    // and puts the sections back, so header positions and grid columns agree.
    view.horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(view.Grid().Row(1), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(view.horizontalHeader()->logicalIndex(0), 0) << "screen order is the grid's order";
}

TEST_F(DataStringGridTest, ExportsQuotedNonEmptyCellsAndSkipsEmptyRows) {
    TDataStringGridModel grid;
    Fill(grid, {{"a", "", "b c"}, {"", "", ""}, {"say \"hi\"", "", ""}}, 3);
    grid.SetCells(0, 0, "one");
    grid.SetCells(1, 0, "two");
    grid.SetCells(2, 0, "three");
    // Each non-empty cell is wrapped in quotes, with its own quotes kept as they are, while empty
    // cells stay bare and the all-empty data row is dropped; the true argument puts the title row
    // first.
    EXPECT_EQ(grid.ExportToCSV(file("x.csv"), true),
              (QStringList{"one,two,three", "\"a\",,\"b c\"", "\"say \"hi\"\",,"}));
    // The returned lines are text only, so the bytes on disk are read back separately to check the
    // encoding.
    const QByteArray bytes = [&] {
        QFile f(file("x.csv"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16 little-endian with a byte-order mark";
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));

    Fill(grid, {{"", ""}, {"", ""}}, 2);
    grid.SetCells(0, 0, "h");
    grid.SetCells(1, 0, "");
    // The empty second title cell still gets its separator, so cells keep their places. Both data
    // rows are empty and skipped, so leaving out the title row leaves no lines at all.
    EXPECT_EQ(grid.ExportToFile(file("e.txt"), u';', true), QStringList{"h;"});
    EXPECT_EQ(grid.ExportToFile(file("e.txt"), u';', false), QStringList{});
    EXPECT_EQ(ReadTextLines(file("e.txt")).lines, QStringList{});
    EXPECT_TRUE(grid.ExportToFile(QString(), u',', false).isEmpty()) << "no name: nothing written";
}

TEST_F(DataStringGridTest, ImportsFilesInEveryEncodingTheProgramReads) {
    // The lines cover a quoted field holding a comma, spaces around unquoted and quoted fields,
    // and a line of only spaces that imports as an empty row.
    const QStringList lines{"name,comment", "\"Ann\",\"Café, upstairs\"", "Bob ,  \"two words\" ", "   "};
    for (const TextEncoding encoding :
         {TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Utf8, TextEncoding::Local8Bit}) {
        SCOPED_TRACE(int(encoding));
        QStringList written = lines;
        // Local8Bit cannot be relied on to hold é, so that encoding gets ASCII text instead.
        if (encoding == TextEncoding::Local8Bit) written[1] = "\"Ann\",\"Cafe, upstairs\"";
        WriteTextLines(file("in.csv"), written, encoding);
        TDataStringGridModel grid;
        grid.SetFixedCols(0);
        grid.SetColCount(2);
        // The file's first line lands in title row 0, as the Cells(c, 0) checks below show.
        grid.ImportFromCSV(file("in.csv"), false);
        EXPECT_EQ(grid.Cells(0, 0), "name");
        EXPECT_EQ(grid.Cells(1, 0), "comment");
        EXPECT_EQ(grid.Row(1),
                  (QStringList{"Ann", encoding == TextEncoding::Local8Bit ? "Cafe, upstairs" : "Café, upstairs"}));
        EXPECT_EQ(grid.Row(2), (QStringList{"Bob", "two words"}));
        EXPECT_EQ(grid.Row(3), (QStringList{"", ""}));
        EXPECT_TRUE(grid.Modified);
    }
}

TEST_F(DataStringGridTest, ImportRoundTripsAnExportAndAppendsOnlyAfterAnEmptyFirstRow) {
    TDataStringGridModel grid;
    Fill(grid, {{"x", "1"}, {"y", "2"}});
    grid.SetCells(0, 0, "c1");
    grid.SetCells(1, 0, "c2");
    grid.ExportToCSV(file("out.csv"), true);
    TDataStringGridModel copy;
    copy.SetFixedCols(0);
    copy.SetColCount(2);
    copy.ImportFromCSV(file("out.csv"), false);
    // The export included the title row, so rows 0 to 2 of the copy match the original cell for
    // cell.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(copy.Row(r), grid.Row(r));

    // Appending keeps the rows only when the grid's first data row is empty.
    Fill(copy, {{"", ""}, {"kept", ""}});
    copy.ImportFromFile(file("out.csv"), u',', true, false);
    // The first data row was empty, so the file's three lines follow the existing rows, and the
    // title line c1 arrives as an ordinary data row.
    EXPECT_EQ(Column(copy, 0), (QStringList{"", "kept", "c1", "x", "y"}));
    Fill(copy, {{"full", ""}, {"gone", ""}});
    copy.ImportFromFile(file("out.csv"), u',', true, false);
    // The first data row held text, so the grid's data rows are replaced by the file's three lines
    // instead of having them appended.
    EXPECT_EQ(Column(copy, 0), (QStringList{"c1", "x", "y"}));

    copy.Modified = false;
    // A missing file neither throws nor changes the grid, and Modified stays false.
    copy.ImportFromCSV(file("missing.csv"), false);
    EXPECT_EQ(Column(copy, 0), (QStringList{"c1", "x", "y"}));
    EXPECT_FALSE(copy.Modified);
}

TEST_F(DataStringGridTest, ImportedFieldsFlipQuotesAtEveryQuote) {
    struct Case {
        const char* line;
        int index;
        const char* expected;
    };
    // A quote toggles quoted mode wherever it appears, so commas between quotes stay in the field.
    // Spaces and outer quotes around a field are stripped, but doubled quotes are kept as they
    // are, and an index past the last field gives an empty string. In the last case the third
    // quote reopens quoting, so the comma falls inside and the whole line comes back untouched as
    // field 0.
    const Case cases[] = {
        {"a,b,c", 2, "c"},
        {" \"a, b\" ,c", 0, "a, b"},
        {"\"say \"\"hi\"\"\",x", 0, "say \"\"hi\"\""},
        {"a,\"b\",", 2, ""},
        {"a", 3, ""},
        {"\"x\"y\",z", 0, "\"x\"y\",z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDataStringGridModel::ImportField(c.line, u',', c.index), c.expected) << c.line;
}

TEST_F(DataStringGridTest, CopiesAndPastesOneRowAsTabSeparatedText) {
    TDataStringGrid view;
    Fill(view.Grid(), {{"a b", "c"}, {"", ""}}, 2);
    view.CopyRow(1);
    // Cells are joined with tabs, and no quotes are added, even around the space.
    EXPECT_EQ(QApplication::clipboard()->text(), "a b\tc");
    view.PasteRow(2);
    EXPECT_EQ(view.Grid().Row(2), (QStringList{"a b", "c"}));
    // Pasting strips a field's outer quotes and halves its doubled quotes, and drops fields beyond
    // the grid's two columns instead of adding columns.
    QApplication::clipboard()->setText("\"q \"\"x\"\"\"\tsecond\tdropped");
    view.PasteRow(1);
    EXPECT_EQ(view.Grid().Row(1), (QStringList{"q \"x\"", "second"}));
    EXPECT_EQ(view.Grid().ColCount(), 2);
}

TEST_F(DataStringGridTest, EditedLineBreaksBecomeSpacesAndSetModified) {
    TDataStringGridModel grid;
    Fill(grid, {{"", ""}});
    grid.Modified = false;
    // index(0, 1) is Cells(1, 1) because model rows skip the title row. CR LF becomes one space,
    // since EOLToSpace is on unless it is cleared.
    EXPECT_TRUE(grid.setData(grid.index(0, 1), "two\r\nlines"));
    EXPECT_EQ(grid.Cells(1, 1), "two lines");
    EXPECT_TRUE(grid.Modified);
    grid.EOLToSpace = false;
    grid.setData(grid.index(0, 1), "two\r\nlines");
    EXPECT_EQ(grid.Cells(1, 1), "two\r\nlines");
    grid.SetFixedCols(1);
    EXPECT_FALSE(grid.setData(grid.index(0, 0), "fixed")) << "fixed columns are not edited";
}

TEST_F(DataStringGridTest, ColumnWidthsLiveInASettingsFileSectionNamedAfterTheGrid) {
    TDataStringGrid view;
    view.setObjectName("sgRecord");
    Fill(view.Grid(), {{"a", "b"}});
    view.setColumnWidth(0, 77);
    view.setColumnWidth(1, 123);
    view.SaveColWidths(file("widths.ini"));
    const IniFile ini(file("widths.ini"));
    EXPECT_EQ(ini.readInteger("sgRecord", "ColWidth0", 0), 77);
    EXPECT_EQ(ini.readInteger("sgRecord", "ColWidth1", 0), 123);

    TDataStringGrid other;
    other.setObjectName("sgRecord");
    Fill(other.Grid(), {{"a", "b", "c"}}, 3);
    other.setColumnWidth(2, 55);
    // Widths are matched by the section named after objectName: columns 0 and 1 take the saved
    // widths, while column 2, which has no key in the file, keeps 55.
    other.LoadColWidths(file("widths.ini"));
    EXPECT_EQ(other.columnWidth(0), 77);
    EXPECT_EQ(other.columnWidth(1), 123);
    EXPECT_EQ(other.columnWidth(2), 55) << "a missing key keeps the width";
}
