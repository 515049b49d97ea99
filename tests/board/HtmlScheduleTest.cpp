/*
 * Checks the HTML schedule export: SchedulePageText's placeholder replacement, the table
 * BoardHtmlTable builds from the board model, and ScheduleExporter::run writing the page from a
 * template. rowsOf parses a built table back into Row and Cell values with two regular
 * expressions, so the tests can look at classes and cell texts. The export tests cover the
 * template's encoding and byte order mark, CRLF line ends, a missing folder or template, reporting
 * a failure once until a success, replacing the page whole, and ReplaceFirst.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "BoardSample.h"
#include "board/HtmlPages.h"
#include "board/HtmlSchedule.h"

namespace {
// tag is td or th, cls the whole class attribute, and text the inner HTML as written, entities
// still escaped.
struct Cell {
    QString tag, cls, text;
};
// cls is the row's class, such as head, in or out.
struct Row {
    QString cls;
    QList<Cell> cells;
};

// The rows and cells of an exported table, read back.
QList<Row> rowsOf(const QString& html) {
    // The lazy .*? ends each row at its first </tr>; since dot does not match a newline by
    // default, a row counts only when it sits on one line and has a class attribute.
    static const QRegularExpression rowPattern(R"re(<tr class="([^"]*)">(.*?)</tr>)re");
    // t[dh] accepts both header and data cells; the closing tag is not required to match the
    // opening one.
    static const QRegularExpression cellPattern(R"re(<(t[dh]) class="([^"]*)">(.*?)</t[dh]>)re");
    QList<Row> rows;
    for (auto r = rowPattern.globalMatch(html); r.hasNext();) {
        const auto rowMatch = r.next();
        Row row{rowMatch.captured(1), {}};
        for (auto c = cellPattern.globalMatch(rowMatch.captured(2)); c.hasNext();) {
            const auto cell = c.next();
            row.cells << Cell{cell.captured(1), cell.captured(2), cell.captured(3)};
        }
        rows << row;
    }
    return rows;
}

// A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT in this void helper returns only from the helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
}  // namespace

TEST(HtmlScheduleTest, PlaceholdersAreReplacedInTheirFirstPlaceOnly) {
    const QString table = "<table/>";
    struct Case {
        const char* name;
        QString templ;
        QString page;
    } cases[] = {
        {"rate twice", "%ExportRefreshRate%,%ExportRefreshRate%", "60,%ExportRefreshRate%"},
        {"x, table, y", "x%PresenzoSchedule%y", "x<table/>y"},
        {"table twice", "%PresenzoSchedule%|%PresenzoSchedule%", "<table/>|%PresenzoSchedule%"},
        {"empty template", "", "<table/>"},
        {"letter case counts", "%presenzoschedule% %exportrefreshrate%", "%presenzoschedule% %exportrefreshrate%"},
        {"rate value holding the other placeholder stays",
         "<meta http-equiv=\"refresh\" content=\"%ExportRefreshRate%\">%PresenzoSchedule%",
         "<meta http-equiv=\"refresh\" content=\"60\"><table/>"},
        {"no placeholders", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses a rate of 60 and the table text <table/>.
        EXPECT_EQ(SchedulePageText(c.templ, 60, table), c.page);
    }
    // Each replacement works on the result of the one before: a table holding the rate's name keeps it.
    EXPECT_EQ(SchedulePageText("%PresenzoSchedule%", 30, "%ExportRefreshRate%"), "%ExportRefreshRate%");
    // The rate fills the first placeholder to give 30%PresenzoSchedule%, then the table text
    // replaces that, leaving 30%ExportRefreshRate%.
    EXPECT_EQ(SchedulePageText("%ExportRefreshRate%%PresenzoSchedule%", 30, "%ExportRefreshRate%"),
              "30%ExportRefreshRate%");
}

TEST(HtmlScheduleTest, TheTableShowsEveryRowWithItsStateAndMarks) {
    BoardSample sample;
    sample.model.setRows(
        {BoardSample::in("Anna", 1), BoardSample::out("Bruno", 2), BoardSample::out("Carla", 3, "", -1)});
    const QString html = BoardHtmlTable(sample.model, HtmlTableLook());
    const QList<Row> rows = rowsOf(html);
    // One header row plus the three sample rows.
    ASSERT_EQ(rows.size(), 4);
    const QString mark = HtmlTickMark;

    const Row& head = rows[0];
    EXPECT_EQ(head.cls, "head");
    // Sixteen columns: a blank corner, In, Out, ten hour columns 8 to 17 at cells 3 to 12, then
    // Time left, Date to return and Comments.
    ASSERT_EQ(head.cells.size(), 16);
    EXPECT_EQ(head.cells[0].text, "&nbsp;");
    EXPECT_EQ(head.cells[1].text, "In");
    EXPECT_EQ(head.cells[2].text, "Out");
    EXPECT_EQ(head.cells[3].text, "8");
    EXPECT_EQ(head.cells[12].text, "17");
    EXPECT_EQ(head.cells[13].text, "Time left");
    EXPECT_EQ(head.cells[14].text, "Date to return");
    EXPECT_EQ(head.cells[15].text, "Comments");
    for (const Cell& cell : head.cells) EXPECT_EQ(cell.tag, "th");

    const Row& anna = rows[1];
    EXPECT_EQ(anna.cls, "in");
    ASSERT_EQ(anna.cells.size(), 16);
    EXPECT_EQ(anna.cells[0].text, "Anna");
    EXPECT_EQ(anna.cells[1].text, mark);
    // The mark is added as a second class word after the cell's style class.
    EXPECT_TRUE(anna.cells[1].cls.endsWith(" mark"));
    for (int col = 2; col < 16; ++col) EXPECT_EQ(anna.cells[col].text, "&nbsp;") << col;

    const Row& bruno = rows[2];
    EXPECT_EQ(bruno.cls, "out");
    EXPECT_EQ(bruno.cells[0].text, "Bruno");
    EXPECT_EQ(bruno.cells[1].text, "&nbsp;");
    EXPECT_EQ(bruno.cells[2].text, mark);
    // Among the hour columns only the BoardSample::Slot10 column carries Bruno's mark.
    for (int col = 3; col < 13; ++col) EXPECT_EQ(bruno.cells[col].text, col == BoardSample::Slot10 ? mark : "&nbsp;");
    // The time and date texts are expected in BoardModel's own formatting.
    EXPECT_EQ(bruno.cells[13].text, BoardModel::TimeText(QTime(8, 30)));
    EXPECT_EQ(bruno.cells[14].text, BoardModel::DateText(QDate(2026, 3, 12)));
    EXPECT_EQ(bruno.cells[15].text, "At the dentist");

    const Row& carla = rows[3];
    EXPECT_EQ(carla.cls, "out");
    // Carla's row shows no hour marks and no comment.
    for (int col = 3; col < 13; ++col) EXPECT_EQ(carla.cells[col].text, "&nbsp;");
    EXPECT_EQ(carla.cells[15].text, "&nbsp;");
}

TEST(HtmlScheduleTest, EveryTextArrivesAsTextNotMarkup) {
    BoardSample sample;
    sample.model.setRows({BoardSample::out("Tom & \"Jerry\" <b>", 1, "<script>alert('x')</script>")});
    const QString html = BoardHtmlTable(sample.model, HtmlTableLook());
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<b>"));
    const QList<Row> rows = rowsOf(html);
    ASSERT_EQ(rows.size(), 2);
    // Ampersand, double quote and angle brackets become entities; the single quote in the comment
    // below becomes &#39;.
    EXPECT_EQ(rows[1].cells[0].text, "Tom &amp; &quot;Jerry&quot; &lt;b&gt;");
    EXPECT_EQ(rows[1].cells[15].text, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;");
}

TEST(HtmlScheduleTest, EachDistinctCellLookHasOneClassDefinedInTheStyleBlock) {
    BoardSample sample;
    sample.model.setRows({BoardSample::in("Anna", 1), BoardSample::out("Bruno", 2), BoardSample::in("Dora", 3)});
    HtmlTableLook look;
    look.headerBackground = QColor("#123456");
    look.cellFont = QFont("Sans';}<x");
    look.cellFont.setPointSize(11);

    // Collects the first word of every cell's class, which is the style class without the mark.
    auto classesIn = [](const QString& html) {
        QSet<QString> used;
        for (const Row& row : rowsOf(html))
            for (const Cell& cell : row.cells) used.insert(cell.cls.section(' ', 0, 0));
        return used;
    };
    const QString plain = BoardHtmlTable(sample.model, look);
    const QStringList lines = plain.split('\n');
    // The table starts with a style block, one class definition per line.
    ASSERT_EQ(lines.first(), "<style>");
    const qsizetype styleEnd = lines.indexOf("</style>");
    ASSERT_GT(styleEnd, 1);
    QStringList defined;
    for (qsizetype i = 1; i < styleEnd; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QString(".c%1 { ").arg(i - 1))) << lines[i].toStdString();
        defined << QString("c%1").arg(i - 1);
    }
    EXPECT_TRUE(
        lines[styleEnd + 1].startsWith("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">"));
    // Header, name, centred box, left comment, and the three marks' colours: no two classes alike.
    EXPECT_EQ(QSet<QString>(defined.begin(), defined.end()), classesIn(plain));
    QSet<QString> bodies;
    for (qsizetype i = 1; i < styleEnd; ++i) bodies.insert(lines[i].section('{', 1));
    // No two class bodies are equal, so each distinct look has exactly one class.
    EXPECT_EQ(bodies.size(), styleEnd - 1);
    // The first class is the header's, carrying the chosen background.
    EXPECT_TRUE(lines[1].contains("background-color: #123456;"));
    EXPECT_TRUE(plain.contains("font-size: 11pt;"));
    // The font name's quote, brace and angle bracket must not reach the output as written.
    EXPECT_FALSE(plain.contains("<x")) << "a font name cannot break out of the style block";

    // The finder's yellow row is a look of its own, as on screen.
    sample.model.setHighlightedRow(2);
    const QString marked = BoardHtmlTable(sample.model, look);
    // Highlighting Dora's row adds at least one class, with a yellow background.
    EXPECT_GT(classesIn(marked).size(), classesIn(plain).size());
    EXPECT_TRUE(marked.contains("background-color: #ffff00;"));
}

TEST(HtmlScheduleTest, ThePageKeepsTheTemplatesEncodingAndEndsEveryLineWithCrLf) {
    struct Case {
        const char* name;
        QByteArray bom;
        QStringConverter::Encoding encoding;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF", QStringConverter::Utf8},
        {"UTF-16 LE with its mark", "\xFF\xFE", QStringConverter::Utf16LE},
        {"no mark: the system's code page", "", QStringConverter::System},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir data, site;
        const QString templ =
            "<html>\n<meta http-equiv=\"refresh\" content=\"%ExportRefreshRate%\">\r\n"
            "<body>Zoë's board\n%PresenzoSchedule%\n</body></html>";
        // The template mixes LF and CRLF line ends and holds a non-ASCII letter, written after the
        // case's byte order mark in its encoding.
        writeFile(data.filePath("PresenzoScheduleTemplate.html"), c.bom + QStringEncoder(c.encoding).encode(templ));
        BoardSample sample;
        sample.model.setRows({BoardSample::out("Zoë", 1, "Café")});
        ScheduleExporter exporter;
        // Site folder, data folder holding the template, and a refresh rate of 45.
        const ScheduleExportSettings settings{site.path() + "/", data.path() + "/", 45};
        EXPECT_EQ(exporter.run(settings, [&] { return BoardHtmlTable(sample.model, HtmlTableLook()); }), "");

        const QByteArray bytes = readAll(site.filePath("PresenzoSchedule.html"));
        // The page keeps the template's byte order mark, or none.
        ASSERT_TRUE(bytes.startsWith(c.bom));
        QStringDecoder decoder(c.encoding);
        const QString page = decoder.decode(bytes.mid(c.bom.size()));
        EXPECT_FALSE(decoder.hasError());
        // Every line end becomes CRLF, and the table, beginning with its style block, replaces the
        // schedule placeholder.
        EXPECT_TRUE(
            page.startsWith("<html>\r\n<meta http-equiv=\"refresh\" content=\"45\">\r\n<body>Zoë's board\r\n"
                            "<style>\r\n"));
        EXPECT_TRUE(page.endsWith("</table>\r\n</body></html>\r\n"));
        EXPECT_TRUE(page.contains("<td class=\"c1\">Zoë</td>"));
        EXPECT_TRUE(page.contains("Café"));
        EXPECT_EQ(page.count("\n"), page.count("\r\n"));
        // Every LF and every CR in the page belongs to a CRLF pair, so no lone line end survives.
        EXPECT_EQ(page.count("\r"), page.count("\r\n"));
    }
}

TEST(HtmlScheduleTest, NoFolderOrNoTemplateMeansNoPageAndNoMessage) {
    QTemporaryDir data, site;
    int tablesBuilt = 0;
    auto table = [&] {
        ++tablesBuilt;
        return QString("<table/>");
    };
    ScheduleExporter exporter;
    // No template in the data folder: no page and an empty message.
    EXPECT_EQ(exporter.run({site.path() + "/", data.path() + "/", 60}, table), "");
    writeFile(data.filePath("PresenzoScheduleTemplate.html"), "%PresenzoSchedule%");
    // An empty site path writes nothing and reports nothing, even with a template present.
    EXPECT_EQ(exporter.run({"", data.path() + "/", 60}, table), "");
    // The table callable is not run when no page gets written.
    EXPECT_EQ(tablesBuilt, 0);
    EXPECT_TRUE(QDir(site.path()).isEmpty());
    EXPECT_EQ(exporter.run({site.path() + "/", data.path() + "/", 60}, table), "");
    EXPECT_EQ(tablesBuilt, 1);
    // The page is the table text followed by a CRLF.
    EXPECT_EQ(readAll(site.filePath("PresenzoSchedule.html")), "<table/>\r\n");

    // A folder written without its closing separator still gets the page inside it.
    QFile::remove(site.filePath("PresenzoSchedule.html"));
    EXPECT_EQ(exporter.run({site.path(), data.path() + "/", 60}, table), "");
    EXPECT_TRUE(QFileInfo::exists(site.filePath("PresenzoSchedule.html")));
}

TEST(HtmlScheduleTest, AFolderThatCannotBeWrittenIsReportedOnceUntilAnExportSucceedsAgain) {
    QTemporaryDir data, root;
    writeFile(data.filePath("PresenzoScheduleTemplate.html"), "%PresenzoSchedule%");
    const QString missing = root.filePath("not-there") + "/";
    const ScheduleExportSettings settings{missing, data.path() + "/", 60};
    auto table = [] { return QString("<table/>"); };

    ScheduleExporter exporter;
    // The first failing run reports the full page path.
    const QString first = exporter.run(settings, table);
    EXPECT_TRUE(first.startsWith("Could not write " + missing + "PresenzoSchedule.html")) << first.toStdString();
    EXPECT_TRUE(exporter.failing());
    // Further failures stay silent while failing() is true.
    EXPECT_EQ(exporter.run(settings, table), "");
    EXPECT_EQ(exporter.run(settings, table), "");

    ASSERT_TRUE(QDir().mkpath(missing));
    // A successful run clears the failing state.
    EXPECT_EQ(exporter.run(settings, table), "");
    EXPECT_FALSE(exporter.failing());
    EXPECT_TRUE(QFileInfo::exists(missing + "PresenzoSchedule.html"));

    ASSERT_TRUE(QDir(missing).removeRecursively());
    EXPECT_FALSE(exporter.run(settings, table).isEmpty()) << "a new failure after a success is reported again";
}

TEST(HtmlScheduleTest, ThePageIsReplacedWholeNeverRewrittenInPlace) {
    QTemporaryDir data, site;
    writeFile(data.filePath("PresenzoScheduleTemplate.html"), "%PresenzoSchedule%");
    const QString pagePath = site.filePath("PresenzoSchedule.html");
    // 200000 bytes, so the reader has far from reached the end when the export runs.
    const QByteArray oldPage(200000, 'o');
    writeFile(pagePath, oldPage);

    // A reader that opened the old page before the export keeps reading the old page to its end.
    QFile reader(pagePath);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray start = reader.read(1000);
    ScheduleExporter exporter;
    EXPECT_EQ(exporter.run({site.path() + "/", data.path() + "/", 60}, [] { return QString("new page"); }), "");
    // The open reader still gets the old bytes to the end, so the new page was not written into
    // the old file.
    EXPECT_EQ(start + reader.readAll(), oldPage);

    EXPECT_EQ(readAll(pagePath), "new page\r\n");
    // Only the page remains in the site folder, hidden files included.
    EXPECT_EQ(QDir(site.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PresenzoSchedule.html"})
        << "no side file is left behind";
}

TEST(HtmlScheduleTest, ReplaceFirstTakesTheFirstExactMatch) {
    // Only the first exact match is replaced; a match in other letter case is left, an empty
    // pattern leaves the text unchanged, and a replacement holding the pattern is not searched
    // again.
    EXPECT_EQ(ReplaceFirst("a%X%b%X%", "%X%", "1"), "a1b%X%");
    EXPECT_EQ(ReplaceFirst("a%x%b", "%X%", "1"), "a%x%b");
    EXPECT_EQ(ReplaceFirst("abc", "", "1"), "abc");
    EXPECT_EQ(ReplaceFirst("%X%", "%X%", "%X%%X%"), "%X%%X%");
}
