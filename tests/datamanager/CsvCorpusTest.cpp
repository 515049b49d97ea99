/*
 * Drives the CSV import wizard through each corpus file by simulated clicks and keystrokes, then
 * reads the target table back and compares it with the expected rows. The test clears the tables
 * and recorded messages before each case, importCase walks the wizard's pages in order (file,
 * delimiter, dates, table, columns, Finish), and rows() turns every stored row into one "|"-joined
 * text through Shown. A case with a refusal text stops after the delimiter page and expects the
 * wizard's message and an empty table. A case with no refusal must finish with no message at all
 * and an accepted dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "DataManagerWindowFixture.h"
#include "data/DayCount.h"
#include "data/Query.h"
#include "datamanager/ui/fImportCSVADO.h"
#include "widgets/DataStringGrid.h"

// Files that spreadsheet programs and scripting languages wrote (see csv/README.md), each taken
// through the import wizard as a user takes it: the file chosen, the encoding and delimiter the
// wizard shows checked, the Dates page set to what the file uses, the table chosen, placeholder
// columns inserted where the table has columns the file lacks, then Finish. Each stores exactly
// the rows listed, or is refused with exactly the text listed and stores nothing.
namespace {
// The corpus folder comes from the source tree path fixed at build time; the trailing slash lets a
// file name be appended directly.
const QString Corpus = QStringLiteral(PRESENZO_SOURCE_DIR "/tests/datamanager/csv/");

// Filled positionally in the case list, so the members' order is the order of each brace list
// there; an empty string or list means "leave what the wizard shows" or, for rows, "nothing
// stored".
struct CorpusCase {
    const char* file;
    QString encoding;       // preselected by the wizard
    const char* delimiter;  // the radio button the wizard ticks
    // The state the wizard's first-row checkbox must already be in.
    bool titles = false;
    // The exact text of the date-order combo item to choose; empty only in refusal cases, which
    // never reach the Dates page.
    QString dateOrder;
    QString trueWord, falseWord;
    QString dateSeparator;  // typed over what the wizard found, when it found another
    // The exact text of the table's list item; empty in refusal cases, where the test then checks
    // that employees stays empty.
    QString table;
    QList<int> placeholders;  // columns before which a placeholder is inserted, in order
    QStringList rows;         // every row of the table afterwards, without the id
    QString refusal;          // the message the wizard shows instead
};

// A stored value as the test reads it: NULL, dates as yyyy-MM-dd (with the time when it has one),
// times as hh:mm:ss, texts exactly.
QString Shown(const TQuery& q, int c) {
    // NULL is checked before the value is read, so an empty text and a NULL print differently (""
    // versus "NULL").
    if (q.IsNull(c)) return QStringLiteral("NULL");
    const QVariant v = q.Value(c);
    switch (q.FieldKind(c)) {
        // Time columns hold a number that DaysToTime turns into a clock time.
        case ColumnKind::Time: return DaysToTime(v.toDouble()).toString(QStringLiteral("hh:mm:ss"));
        case ColumnKind::Date:
        case ColumnKind::DateTime: {
            const QDateTime at = DaysToWallClock(v.toDouble());
            // A date-time at exactly midnight prints like a plain date: 2024-03-04 00:00 shows as
            // "2024-03-04".
            return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                            : at.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        }
        // Anything else prints as a text when it is one, otherwise as a whole number.
        default: return v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toLongLong());
    }
}

class CsvCorpusTest : public DataManagerWindowFixture {
protected:
    // Every column but the first is shown, joined by "|", one entry per row in id order, so the
    // expected rows can be written without the id.
    QStringList rows(const QString& table) {
        TQuery q(dm->Store());
        q.SetSQL("SELECT * FROM " + table + " ORDER BY id");
        QStringList result;
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int c = 1; c < q.FieldCount(); ++c) values << Shown(q, c);
            result << values.join(u'|');
        }
        q.Close();
        return result;
    }

    // Selecting all and deleting first makes the typed text replace what the wizard filled in
    // rather than add to it.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Letter by letter as the keyboard sends them, accents included.
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Exactly one item must match; the click lands at the item's centre in viewport coordinates,
    // so selection goes through the list's own mouse handling. A failed ASSERT here ends only this
    // helper, not the test.
    static void clickItem(QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }

    // Sets the index directly instead of opening the popup; a missing item fails before anything
    // is changed.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    // The file answer must be queued before Start, which asks for the file and is expected to
    // succeed only when one is given.
    void importCase(const CorpusCase& c) {
        TfrmImportCSVADO wizard(*config, *dm, window.get());
        scripted->fileAnswers.enqueue(Corpus + c.file);
        ASSERT_TRUE(wizard.Start());
        wizard.show();
        // Waits until the window is shown so that the simulated clicks reach real widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        EXPECT_EQ(wizard.cboEncoding->currentText(), c.encoding);
        auto* delimiter = wizard.findChild<QRadioButton*>(c.delimiter);
        ASSERT_NE(delimiter, nullptr);
        EXPECT_TRUE(delimiter->isChecked());
        // The wizard sees the title line itself.
        EXPECT_EQ(wizard.chkFirstRow->isChecked(), c.titles);
        // The first Next either moves to the Dates page or refuses the file and stays on the
        // delimiter page.
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        // A refusal is shown twice: as one error message and in the problem label on the delimiter
        // page.
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(scripted->messages(), QStringList{"Error|" + c.refusal});
            EXPECT_EQ(wizard.pcWizard->currentIndex(), int(TfrmImportCSVADO::DelimiterPage));
            EXPECT_TRUE(wizard.lblProblem->isVisible());
            EXPECT_EQ(wizard.lblProblem->text(), c.refusal);
            return;
        }
        ASSERT_EQ(wizard.pcWizard->currentIndex(), int(TfrmImportCSVADO::DatesPage));
        choose(wizard.cboDateOrder, c.dateOrder);
        // Separator, true word and false word are typed only when the case gives them; otherwise
        // the wizard's own guesses are kept.
        if (!c.dateSeparator.isEmpty()) typeInto(wizard.edtDateDelimiter, c.dateSeparator);
        if (!c.trueWord.isEmpty()) typeInto(wizard.edtTrueLiteral, c.trueWord);
        if (!c.falseWord.isEmpty()) typeInto(wizard.edtFalseLiteral, c.falseWord);
        EXPECT_EQ(wizard.spnCenturyStart->value(), 1930) << "the spreadsheets' window";
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        clickItem(wizard.lbTables, c.table);
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
        ASSERT_EQ(wizard.pcWizard->currentIndex(), int(TfrmImportCSVADO::ColumnsPage));
        // Applied one after another, so each index refers to the grid as the earlier insertions
        // left it: with {0, 7}, 7 counts the placeholder already put at 0.
        for (const int column : c.placeholders) {
            wizard.sgMassage->SetCurrentCell(column, 1);
            wizard.pmColumns->actions().at(0)->trigger();
        }
        // Finish must complete without any message and close the dialog as accepted.
        QTest::mouseClick(wizard.btnFinish, Qt::LeftButton);
        EXPECT_EQ(scripted->messages(), QStringList());
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }
};
}  // namespace

TEST_F(CsvCorpusTest, EachFileImportsExactlyItsRowsOrIsRefusedWithItsLine) {
    // Expected rows shared by the files holding the same four people; "NULL" is a missing value,
    // while an empty part between two "|" is an empty text.
    const QStringList staff{
        "Anna Müller|1|08:05:00|2024-03-04|17:30:00|Back after lunch|NULL|1",
        "Zoë O'Brien|0|14:45:00|1999-12-31|09:00:00|Said \"hi\"\nsecond line|NULL|2",
        "  Jörg Weiß  |1|NULL|NULL|NULL|  two blanks each side  |NULL|NULL",
        "Señor Peña|0|00:30:00|2029-02-28|23:59:00|Costs €5 – paid|NULL|3",
    };
    const QList<CorpusCase> cases{
        {"calc-utf8-comma-en-us.csv", "UTF-8", "rbComma", true, "MDY", {}, {}, {}, "employees", {0, 7}, staff},
        {"calc-utf16-tab-de.csv", "UTF-16LE", "rbTab", true, "DMY", "WAHR", "FALSCH", {}, "employees", {0, 7}, staff},
        {"calc-cp1252-semicolon-fr.csv",
         "Windows-1252",
         "rbSemicolon",
         true,
         "DMY",
         "VRAI",
         "FAUX",
         {},
         "employees",
         {0, 7},
         staff},
        {"perl-cp1252-semicolon-de.csv",
         "Windows-1252",
         "rbSemicolon",
         false,
         "DMY",
         "wahr",
         "falsch",
         {},
         "employees",
         {},
         {"Anna Müller|1|08:05:00|2024-03-04|17:30:00|Back after lunch||1",
          "Zoë O'Brien|0|14:45:00|1999-12-31|09:00:00|Said \"hi\"\r\nsecond line||2",
          "Señor Peña|0|00:30:00|2029-02-28|23:59:00|Costs €5 – paid||3"}},
        // The times before the dates read as dates with ":" between their parts: the user puts "/".
        {"python-utf16-tab-es.csv", "UTF-16LE", "rbTab", true, "DMY", "sí", "no", "/", "employees", {}, staff},
        {"python-utf8-comma-timeaudit.csv",
         "UTF-8",
         "rbComma",
         false,
         "YMD",
         {},
         {},
         {},
         "time_audit",
         {},
         {"1|NULL|NULL|2024-03-04 08:05|2024-03-04 12:30|NULL|NULL|NULL", "2|NULL|NULL|2024-03-04 13:15|NULL|NULL|NULL|NULL",
          "1|NULL|NULL|2024-03-05 07:59|2024-03-05 17:01|NULL|NULL|NULL"}},
        {"hand-title-breaks-nulls.csv",
         "UTF-8",
         "rbComma",
         true,
         "MDY",
         {},
         {},
         {},
         "employees",
         {},
         {"Line\r\nbreak|1|NULL|NULL|NULL||NULL|NULL", "Plain|0|NULL|NULL|NULL|NULL|NULL|4"}},
        {"hand-mixed-utf8-latin1.csv",
         "UTF-8",
         "rbComma",
         false,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "Line 3: the bytes are not UTF-8. Save the file in one encoding, or choose the encoding it is in. Nothing is "
         "imported from this file."},
        {"hand-unclosed-quote.csv",
         "UTF-8",
         "rbComma",
         false,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "Line 2: the quote that opens field 2 is never closed. Nothing is imported from this file."},
        {"hand-short-row.csv",
         "UTF-8",
         "rbComma",
         false,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "Line 2: 2 fields where line 1 has 3. Nothing is imported from this file."},
        {"hand-long-row.csv",
         "UTF-8",
         "rbComma",
         false,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "Line 2: 4 fields where line 1 has 3. Nothing is imported from this file."},
        {"hand-text-after-quote.csv",
         "UTF-8",
         "rbComma",
         false,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "Line 1: text after the closing quote of field 2. Nothing is imported from this file."},
        {"hand-nul-byte.csv",
         "UTF-8",
         "rbComma",
         false,
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         "Line 2: field 2 holds a NUL character (is the file in another encoding?). Nothing is imported from this "
         "file."},
    };
    open(0);
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts from empty tables; clearing sqlite_sequence restarts the id counters as
        // well.
        exec("DELETE FROM employees");
        exec("DELETE FROM time_audit");
        exec("DELETE FROM sqlite_sequence");
        // Clears the recorded messages so that messages() in importCase sees only this case's.
        scripted->shown.clear();
        importCase(c);
        // Refusal cases name no table; their empty row list then means the employees table stayed
        // empty.
        const QString table = c.table.isEmpty() ? QStringLiteral("employees") : c.table;
        EXPECT_EQ(rows(table), c.rows);
    }
}
