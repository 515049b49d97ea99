/*
 * Checks the exported schedule and hours pages as a browser builds them. Headless Chromium loads
 * each page and dumps its document, which is matched with regular expressions for rows, marks,
 * escaped names and the page script's output. Tests are skipped when no Chromium executable is
 * found, and an empty dump fails them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "BoardSample.h"
#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "board/HoursPage.h"
#include "board/HtmlSchedule.h"
#include "data/Schema.h"
#include "data/fDM.h"

// The exported pages as a real browser shows them: headless Chromium loads each page and dumps the
// document it built, scripts run and all.
namespace {
// Page templates come from the source tree's data folder, so the tests use the same files the
// program is built with.
const QString ShippedData = QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/");

// Returns the first of the two executable names found on the search path, or an empty text when
// neither is.
QString chromium() {
    for (const char* name : {"chromium", "chromium-browser"})
        if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty()) return path;
    return {};
}

// The document Chromium built from the page, or an empty text when it could not run.
QString dumpDom(const QString& browser, const QString& page) {
    // A temporary profile folder per run keeps each browser start independent; it is removed when
    // the function returns.
    QTemporaryDir profile;
    QProcess process;
    process.start(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                            "--disable-background-networking", "--disable-component-update", "--disable-sync",
                            "--user-data-dir=" + profile.path(), "--dump-dom", QUrl::fromLocalFile(page).toString()});
    // After two minutes the browser is killed and reaped, and the empty result makes the caller's
    // assertion fail.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Counts regular-expression matches, so the patterns passed in must escape their own special
// characters.
int count(const QString& text, const QString& pattern) { return int(text.count(QRegularExpression(pattern))); }
}  // namespace

class BrowserTest : public ::testing::Test {
protected:
    QString browser;
    void SetUp() override {
        browser = chromium();
        if (browser.isEmpty())
            GTEST_SKIP() << "Chromium is not installed (Debian package chromium, see scripts/install-deps): the pages "
                            "were not checked in a browser.";
    }
};

TEST_F(BrowserTest, TheSchedulePageShowsEveryRowAndEveryMark) {
    BoardSample sample;
    QList<BoardRow> rows = BoardSample::many(30);
    // The second row becomes an out row whose comment holds a script tag and an img with an
    // onerror handler.
    rows[1] = BoardSample::out("Mallory", 2, "<script>document.title='taken'</script><img src=x onerror=alert(1)>");
    sample.model.setRows(rows);
    QTemporaryDir site;
    ScheduleExporter exporter;
    ASSERT_EQ(exporter.run({site.path() + "/", ShippedData, 60},
                           [&] { return BoardHtmlTable(sample.model, HtmlTableLook()); }),
              "");
    const QString dom = dumpDom(browser, site.filePath("PresenzoSchedule.html"));
    ASSERT_FALSE(dom.isEmpty()) << "Chromium gave no document";

    int in = 0;
    for (const BoardRow& row : sample.model.rows()) {
        if (row.In) ++in;
        const QString state = row.In ? "in" : "out";
        // Each row must appear once, opening with its state class and its name cell. The name is
        // HTML-escaped as the page writes it, then regex-escaped for the pattern.
        EXPECT_EQ(count(dom, QString("<tr class=\"%1\"><td class=\"c\\d+\">%2</td>")
                                 .arg(state, QRegularExpression::escape(row.Name.toHtmlEscaped()))),
                  1)
            << row.Name.toStdString();
    }
    // Every row shows its In or Out mark; every out row here also its return slot.
    const int out = int(sample.model.rows().size()) - in;
    // With row 2 turned out, 19 of the 30 rows are in and 11 out, giving 19 + 11 + 11 = 41 tick
    // marks.
    EXPECT_EQ(count(dom, "<td class=\"c\\d+ mark\">✔</td>"), in + out + out);
    EXPECT_EQ(count(dom, "<tr class=\"in\"><td class=\"c\\d+\">[^<]*</td><td class=\"c\\d+ mark\">✔</td>"), in);
    // An out row has a blank In cell and its tick in the Out cell that follows.
    EXPECT_EQ(count(dom,
                    "<tr class=\"out\"><td class=\"c\\d+\">[^<]*</td><td class=\"c\\d+\">&nbsp;</td>"
                    "<td class=\"c\\d+ mark\">✔</td>"),
              out);

    // The would-be script is text in its cell; the page's own script ran and counted the rows.
    EXPECT_TRUE(dom.contains("&lt;script&gt;document.title='taken'&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"));
    EXPECT_TRUE(dom.contains("<title>Presenzo - Who is in</title>"));
    // No img element was parsed from the comment, so that markup never became part of the
    // document.
    EXPECT_FALSE(dom.contains("<img src=\"x\""));
    // Here the line reads "19 of 30 in.".
    EXPECT_TRUE(dom.contains(QString(">%1 of %2 in.<").arg(in).arg(rows.size())));
    EXPECT_TRUE(dom.contains("<meta http-equiv=\"refresh\" content=\"60\">"));
}

TEST_F(BrowserTest, TheHoursPageShowsATableRowForEveryEmployee) {
    ScopedServices services;
    ScopedPrompts prompts;
    // A fresh database file whose only employees are the three inserted below.
    CreateDatabaseFile(services.system().app + "/presenzo.mdb");
    TConfig config;
    config.UseDataPath(services.system().app + "/");
    TDM dm(config);
    ASSERT_TRUE(dm.Connect());
    // Names with markup and an ampersand check that the hours page escapes them too.
    const QStringList names = {"Anna", "Bruno <b>bold</b>", "Carla & Co"};
    for (const QString& name : names) {
        TQuery insert(dm.Store());
        insert.SetSQL("INSERT INTO employees (employee_name,checked_in) VALUES (:Name,1)");
        insert.SetParam("Name", name);
        insert.ExecSQL();
    }
    const QString page = WriteHoursWorkedPage(dm, ShippedData);
    const QString dom = dumpDom(browser, page);
    ASSERT_FALSE(dom.isEmpty()) << "Chromium gave no document";

    // One header for the name plus one for each of the three numeric columns.
    EXPECT_EQ(count(dom, "<th scope=\"col\">"), 4);
    // Exactly one tbody holds exactly three rows, each a left-aligned name cell followed by three
    // whole-number cells.
    EXPECT_EQ(count(dom,
                    "<tbody>\\s*(<tr><td style=\"text-align: left;\">[^<]*</td>(<td>\\d+</td>){3}</tr>\\s*){3}"
                    "</tbody>"),
              1)
        << dom.toStdString();
    // None of the employees has any recorded time, so each row shows 0 in all three numeric cells
    // after its escaped name.
    for (const QString& name : names)
        EXPECT_TRUE(dom.contains(">" + name.toHtmlEscaped() + "</td><td>0</td><td>0</td><td>0</td></tr>"))
            << name.toStdString();
    // The bold tag stays text, so the browser built no b element from it.
    EXPECT_FALSE(dom.contains("<b>bold</b>"));
}
