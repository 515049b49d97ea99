/*
 * Tests the data manager's file commands: opening and executing SQL files, CSV and SQL export, the
 * CSV import wizard, backup, restore and repair, and making a new SQL file to edit. The fixture's
 * trigger fails the test when an action is missing or disabled. Its file helper writes input files
 * into the data folder in a chosen encoding, and data() reads the shown rows through DataSet. File
 * dialogs take their answers in order from scripted->fileAnswers, where an empty string cancels
 * the choice. Message boxes take theirs from scripted->answers, and every dialog and message shown
 * is recorded in scripted->shown.
 */
#include <gtest/gtest.h>

#include "data/Schema.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "DataManagerWindowFixture.h"
#include "ModalDialogs.h"
#include "TestFiles.h"
#include "data/Administration.h"
#include "data/DayCount.h"
#include "data/Query.h"
#include "data/QueryTableModel.h"
#include "datamanager/ui/fDataManager.h"
#include "datamanager/ui/fImportCSVADO.h"
#include "util/TextFiles.h"
#include "widgets/DataStringGrid.h"

namespace {

class DataManagerFilesTest : public DataManagerWindowFixture {
protected:
    void SetUp() override {
        DataManagerWindowFixture::SetUp();
        config->DatabasePath = databasePath();
    }
    // Hides the base trigger. It ASSERTs that the action exists and is enabled, so a disabled
    // command fails the test instead of doing nothing.
    void trigger(const char* name) {
        QAction* command = window->action(name);
        ASSERT_NE(command, nullptr) << name;
        ASSERT_TRUE(command->isEnabled()) << name;
        command->trigger();
    }
    // Writes the lines into the data folder with WriteTextLines and returns the full path, ready
    // to queue as a file dialog answer.
    QString file(const QString& name, const QStringList& lines, TextEncoding encoding = TextEncoding::Local8Bit) {
        const QString path = dataFolder() + name;
        WriteTextLines(path, lines, encoding);
        return path;
    }
    QueryTableModel& data() { return window->DataSet(); }
};

}  // namespace

TEST_F(DataManagerFilesTest, OpeningAnSqlFileFillsTheQueryAndItsGuardKeepsTheOldStatement) {
    addEmployee("Ann");
    addEmployee("Manager");
    // Two employees exist. The file's two lines form one statement whose WHERE compares with a
    // lowercase name, and only one row remains, so the comparison ignores case.
    open(0);
    scripted->fileAnswers.enqueue(
        file("q.sql", {"select employee_name from employees", "where employee_name<>'manager'"}));
    trigger("btnOpenSQL");
    // An opened statement is shown as the Query entry, with no list entry selected.
    EXPECT_EQ(window->SelectedEntry(), -1);
    EXPECT_EQ(window->CurrentTableCaption(), "Query");
    ASSERT_EQ(data().rowCount(), 1) << "the text constant compares without regard to case";
    EXPECT_EQ(data().Text(0, 0), "Ann");

    // The guard refuses this file. The Query keeps its earlier one-column result with its one row.
    scripted->fileAnswers.enqueue(file("bad.sql", {"select * from employees where comment='updated'"}));
    trigger("btnOpenSQL");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Execute queries can only be executed not opened."});
    EXPECT_EQ(data().rowCount(), 1);
    EXPECT_EQ(data().columnCount(), 1) << "the Query keeps its previous statement";

    // An empty answer cancels the file choice, and the Query is still shown as it was.
    scripted->fileAnswers.enqueue(QString());
    trigger("btnOpenSQL");
    EXPECT_EQ(data().Text(0, 0), "Ann") << "a cancelled choice still shows the Query";

    // Import CSV asks for no file while the Query is shown, and says why.
    trigger("btnImportCSV");
    EXPECT_TRUE(scripted->fileAnswers.isEmpty());
    ASSERT_EQ(scripted->shown.size(), 5);
    EXPECT_EQ(scripted->messages().last(), "Warning|Import CSV works on a table: choose one in the list first.");
}

TEST_F(DataManagerFilesTest, ExecutingAnSqlFileRunsItAsWrittenAndRefusesSelects) {
    addEmployee("Ann");
    open(0);
    // The file holds an INSERT fed by a SELECT. btnExecuteSQL refuses it with the SELECT warning,
    // and the row count stays at one.
    scripted->fileAnswers.enqueue(file("s.sql", {"insert into employees (employee_name) select 'x'"}));
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|SELECT Queries cannot be executed only opened."});
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(1)));

    scripted->shown.clear();
    // Two statements on two lines both run. The shown table is read again, so the grid shows the
    // new comment.
    scripted->fileAnswers.enqueue(file(
        "u.sql", {"update employees set comment='Back at Two';", "insert into users (login_name) values ('Eve');"}));
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messageCount(), 0);
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "Back at Two");
    EXPECT_EQ(data().Text(0, data().ColumnIndex("comment")), "Back at Two") << "the table is read again";

    // The second statement fails on a missing table. The message names statement 2 with its text,
    // and the first statement's change is undone as well, since comment keeps its earlier value.
    scripted->fileAnswers.enqueue(file("f.sql", {"update employees set comment='no';", "update nowhere set a=1;"}));
    trigger("btnExecuteSQL");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.endsWith("Statement 2 (update nowhere set a=1;): no such table: nowhere"))
        << scripted->lastMessage()->text.toStdString();
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "Back at Two");
}

TEST_F(DataManagerFilesTest, ExportsWriteTheShownTableAndDoNothingOnTheQuery) {
    addEmployee("Ann");
    open(0);
    // The save dialog is given a name with no extension, and the export writes it as out.CSV.
    scripted->fileAnswers.enqueue(dataFolder() + "out");
    auto* titles = window->findChild<QCheckBox*>("chkCsvTitles");
    ASSERT_NE(titles, nullptr);
    EXPECT_TRUE(titles->isChecked()) << "a title row unless the user says otherwise";
    scripted->expectMessages(1);
    trigger("btnExportCSV");
    // One title line and one data row. The titles begin with id and employee_name and have no
    // password column.
    const QStringList lines = ReadTextLines(dataFolder() + "out.CSV").lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("\"id\",\"employee_name\",")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("password"));
    ASSERT_FALSE(scripted->shown.isEmpty());
    EXPECT_EQ(scripted->shown.first().kind, "save");
    // The save dialog proposes the table's caption as the file name in the data folder.
    EXPECT_EQ(scripted->shown.first().text, dataFolder() + "Employees.CSV") << "the caption is proposed";
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Information");
    EXPECT_TRUE(
        scripted->lastMessage()->text.startsWith("1 row(s) and a title row written to " + dataFolder() + "out.CSV."))
        << scripted->lastMessage()->text.toStdString();
    // With titles switched off only the data row is written, and the message leaves out the title
    // part.
    titles->setChecked(false);
    scripted->fileAnswers.enqueue(dataFolder() + "plain.csv");
    scripted->expectMessages(1);
    trigger("btnExportCSV");
    EXPECT_EQ(ReadTextLines(dataFolder() + "plain.csv").lines.size(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("1 row(s) written to " + dataFolder() + "plain.csv."));
    scripted->shown.clear();
    scripted->fileAnswers.enqueue(dataFolder() + "out.sql");
    trigger("btnExportSQL");
    EXPECT_TRUE(ReadTextLines(dataFolder() + "out.sql").lines.value(0).startsWith("INSERT INTO employees VALUES (1,"));

    // The same rows are read through qryDataManager with nothing selected, so the window shows the
    // Query. Both exports then refuse with a warning and open no file dialog.
    dm->qryDataManager.SetSQL("SELECT * FROM employees");
    window->lbTables->clearSelection();
    window->OpenCurrentEntry();
    const qsizetype shown = scripted->shown.size();
    trigger("btnExportCSV");
    trigger("btnExportSQL");
    EXPECT_EQ(scripted->shown.size(), shown + 2) << "no file dialog for the Query, a message instead";
    EXPECT_EQ(scripted->messages().mid(scripted->messageCount() - 2),
              (QStringList{"Warning|Export CSV works on a table: choose one in the list first.",
                           "Warning|Export SQL works on a table: choose one in the list first."}));
}

TEST_F(DataManagerFilesTest, TheWizardWalksItsPagesAndImportsWithAPlaceholderColumn) {
    // The file is semicolon-separated, with a title line, a quoted date and time, an empty line
    // and a third column that no table has.
    const QString csv =
        file("in.csv", {"name;last in;extra", "Ann;\"2020-12-31 22:30\";x", "", "Bob;2020-12-30 08:00;y"});
    open(0);
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(csv);
    // Start asks for the file through the scripted dialog and returns true once one is chosen.
    ASSERT_TRUE(wizard.Start());
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Import Text Wizard");
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 0);
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_FALSE(wizard.btnFinish->isEnabled());
    // From the file's contents the wizard guesses the semicolon separator, YMD date order, a -
    // date delimiter and an h:m time format.
    EXPECT_TRUE(wizard.rbSemicolon->isChecked());
    EXPECT_EQ(wizard.slFile.size(), 3) << "empty lines are dropped";
    EXPECT_EQ(wizard.sgPreview->Grid().Cells(1, 1), "2020-12-31 22:30");
    EXPECT_EQ(wizard.cboDateOrder->currentText(), "YMD");
    EXPECT_EQ(wizard.edtDateDelimiter->text(), "-");
    EXPECT_EQ(wizard.edtTimeFormat->text(), "h:m");

    // The first line is text above lines holding dates and times, so it is taken for a title line.
    EXPECT_TRUE(wizard.chkFirstRow->isChecked()) << "a text above the dates and times: a title line";
    EXPECT_EQ(wizard.chkFirstRow->text(), "First &row holds titles");
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 1);
    EXPECT_TRUE(wizard.btnBack->isEnabled());
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.pcWizard->currentIndex(), 2);
    // The table page lists five tables, and Next does not move on while none is chosen. Row 4 is
    // users.
    EXPECT_EQ(wizard.lbTables->count(), 5);
    EXPECT_EQ(wizard.lbTables->item(3)->text(), "time_audit");
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 2) << "no table chosen: the page stays";
    wizard.lbTables->setCurrentRow(4);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.pcWizard->currentIndex(), 3);
    EXPECT_TRUE(wizard.btnFinish->isEnabled());
    EXPECT_FALSE(wizard.btnNext->isEnabled());

    // users: id, login_name, last_in, last_out. A placeholder for the id, the name, an empty
    // last_in, the file's time as last_out; the extra column goes.
    TDataStringGrid* columns = wizard.sgMassage;
    EXPECT_EQ(columns->Grid().Cells(0, 0), "name");
    columns->SetCurrentCell(0, 1);
    wizard.pmColumns->actions().at(0)->trigger();
    columns->SetCurrentCell(3, 1);
    wizard.pmColumns->actions().at(2)->trigger();
    columns->SetCurrentCell(1, 1);
    wizard.pmColumns->actions().at(1)->trigger();
    EXPECT_EQ(columns->Grid().Row(1), (QStringList{"", "Ann", "", "2020-12-31 22:30"}));
    // The imported rows take ids 2 and 3 through the empty id placeholder. The file's time goes
    // into last_out and last_in stays NULL.
    QTest::mouseClick(wizard.btnFinish, Qt::LeftButton);
    EXPECT_EQ(scripted->messageCount(), 0);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.RecordsImported, 2);
    EXPECT_EQ(value("SELECT login_name FROM users WHERE id=3").toString(), "Bob");
    EXPECT_TRUE(value("SELECT last_in FROM users WHERE id=2").isNull());
    EXPECT_DOUBLE_EQ(value("SELECT last_out FROM users WHERE id=2").toDouble(),
                     DateTimeToDays(QDateTime(QDate(2020, 12, 31), QTime(22, 30))));
    EXPECT_EQ(value("SELECT COUNT(*) FROM users WHERE login_name='name'"), QVariant(qint64(0)))
        << "the title line is not imported";
}

TEST_F(DataManagerFilesTest, AFailedImportShowsTheLineAndKeepsTheWizardOpen) {
    // Comma-separated and quoted, with no title line. The second line's checked_in value is
    // neither true nor false.
    const QString csv = file("in.csv", {"\"\",\"Ann\",\"1\"", "\"\",\"Bob\",\"maybe\""});
    open(0);
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(csv);
    ASSERT_TRUE(wizard.Start());
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    wizard.lbTables->setCurrentRow(0);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard.btnFinish, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Error|Line 2, column checked_in: 'maybe' is neither TRUE nor FALSE"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(0)));
    EXPECT_NE(wizard.result(), QDialog::Accepted);

    TfrmImportCSVADO cancelled(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(QString());
    EXPECT_FALSE(cancelled.Start()) << "a cancelled file choice ends the wizard";
}

TEST_F(DataManagerFilesTest, BackupAndRestoreGoThroughTheirDialogsAndMessages) {
    addEmployee("Ann");
    // CompressBackup makes the backup a single zip file.
    config->CompressBackup = true;
    open(0);
    // A cancelled folder choice shows no message, though the Backup folder exists afterwards.
    scripted->fileAnswers.enqueue(QString());
    trigger("btnBackup");
    EXPECT_EQ(scripted->messageCount(), 0) << "a cancelled folder choice makes no backup";
    EXPECT_TRUE(QDir(dataFolder() + "Backup").exists());

    scripted->fileAnswers.enqueue(dataFolder() + "Backup");
    trigger("btnBackup");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("Database backed up to " +
                                                         QDir::toNativeSeparators(dataFolder() + "Backup")));
    EXPECT_EQ(scripted->lastMessage()->caption, "Information");
    const QStringList zips = QDir(dataFolder() + "Backup").entryList({"*.zip"});
    ASSERT_EQ(zips.size(), 1);

    // Empty the table, then restore the zip. The overwrite question is the second message, after
    // the backup message, and Yes brings the row back and shows the table again.
    exec("DELETE FROM employees");
    scripted->fileAnswers.enqueue(dataFolder() + "Backup/" + zips.first());
    scripted->answers.enqueue(mb::IDYES);
    trigger("btnRestore");
    EXPECT_EQ(scripted->messages().value(1), "Confirmation|Are you sure you want to overwrite your existing data in " +
                                                 dataFolder() + " with this archived data?");
    EXPECT_EQ(value("SELECT employee_name FROM employees").toString(), "Ann");
    EXPECT_EQ(data().rowCount(), 1) << "the table is shown again";

    scripted->shown.clear();
    // Repair compacts the file. The message gives the sizes before and after in QLocale's
    // traditional format with one decimal.
    const qint64 before = QFileInfo(databasePath()).size();
    trigger("btnRepair");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Information");
    const qint64 after = QFileInfo(databasePath()).size();
    EXPECT_EQ(scripted->lastMessage()->text,
              "Database repaired.\r\n\r\nNo damage found; the file was compacted from " +
                  QLocale().formattedDataSize(before, 1, QLocale::DataSizeTraditionalFormat) + " to " +
                  QLocale().formattedDataSize(after, 1, QLocale::DataSizeTraditionalFormat) + ".");
}

// Another workstation keeps the file locked, so the backup waits: meanwhile the window goes on
// serving events and shows the progress window. Cancel leaves no file; the next backup finishes
// once the lock is let go.
TEST_F(DataManagerFilesTest, BackupRunsBesideTheWindowWithProgressAndCancel) {
    addEmployee("Ann");
    config->CompressBackup = true;
    open(0);
    QProcess holder;
    // A helper process takes an exclusive hold on the database file and prints ready once it holds
    // it.
    holder.start(DATA_WORKER_PATH, {"hold-exclusive", databasePath()});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "ready");
    int ticks = 0;
    // A 5 ms timer counts ticks, which shows whether the window's event loop keeps running while
    // the backup waits.
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(5);

    int ticksWhenShown = -1;
    {
        // The watcher runs when a widget named BackupProgress appears. It waits up to about ten
        // seconds for more than two further ticks, checks the title, then clicks Cancel.
        ModalWatcher cancel("BackupProgress", [&](QWidget* progress) {
            ticksWhenShown = ticks;
            // The window's thread serves events while the backup waits for the lock.
            for (int wait = 0; wait < 1000 && ticks <= ticksWhenShown + 2; ++wait) QTest::qWait(10);
            EXPECT_GT(ticks, ticksWhenShown + 2);
            EXPECT_EQ(progress->windowTitle(), "Backup");
            auto* button = progress->findChild<QPushButton*>("btnCancelBackup");
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        scripted->fileAnswers.enqueue(dataFolder() + "Backup");
        trigger("btnBackup");
        EXPECT_TRUE(cancel.fired());
    }
    EXPECT_EQ(scripted->messageCount(), 0) << "a cancelled backup says nothing";
    // Cancel leaves no file in the Backup folder, hidden files included.
    EXPECT_EQ(QDir(dataFolder() + "Backup").entryList(QDir::Files | QDir::Hidden), QStringList());

    {
        // Second run: the watcher waits briefly and then writes a newline to the helper, which
        // lets go of the database, and the backup goes on to write one zip.
        ModalWatcher release("BackupProgress", [&](QWidget*) {
            QTest::qWait(50);
            holder.write("\n");
        });
        scripted->fileAnswers.enqueue(dataFolder() + "Backup");
        trigger("btnBackup");
        EXPECT_TRUE(release.fired());
    }
    ASSERT_TRUE(holder.state() == QProcess::NotRunning || holder.waitForFinished(10000));
    ASSERT_EQ(scripted->messageCount(), 1) << scripted->messages().join("\n").toStdString();
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("Database backed up to "))
        << scripted->lastMessage()->text.toStdString();
    const QStringList zips = QDir(dataFolder() + "Backup").entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(zips.first().endsWith(".zip"));
}

// Columns in another order than the table's are put right on the Columns page by dragging their
// titles; the import then writes each where it now stands.
TEST_F(DataManagerFilesTest, ADraggedColumnIsImportedWhereItWasDropped) {
    // Two quoted lines, each with checked_in first and the name second. One name holds a comma
    // inside its quotes.
    const QString csv = file("swapped.csv", {"\"1\",\"Ann\"", "\"0\",\"Bob, Jr.\""});
    open(0);
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(csv);
    ASSERT_TRUE(wizard.Start());
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    wizard.lbTables->setCurrentRow(0);  // employees: id, employee_name, checked_in, ...
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.pcWizard->currentIndex(), 3);
    TDataStringGrid* columns = wizard.sgMassage;
    columns->SetCurrentCell(0, 1);
    // With the placeholder inserted, each row reads as empty, flag, name. Moving header section 2
    // to position 1 puts the name before the flag, which matches the order id, employee_name,
    // checked_in.
    wizard.pmColumns->actions().at(0)->trigger();  // the id's placeholder before the first column
    columns->horizontalHeader()->moveSection(2, 1);
    EXPECT_EQ(columns->Grid().Row(1), (QStringList{"", "Ann", "1"}));
    EXPECT_EQ(columns->Grid().Row(2), (QStringList{"", "Bob, Jr.", "0"}));
    QTest::mouseClick(wizard.btnFinish, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList());
    EXPECT_EQ(wizard.RecordsImported, 2);
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE employee_name='Ann'"), QVariant(qint64(1)));
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE employee_name='Bob, Jr.'"), QVariant(qint64(0)));
}

// Open SQL File runs its statement read-only: a statement that changes the database fails with the
// store's words and changes nothing, whatever words it is written in.
TEST_F(DataManagerFilesTest, AnOpenedSqlFileCannotChangeTheDatabase) {
    addEmployee("Ann");
    open(0);
    const struct {
        const char* file;
        QString text;
        QString message;
    } cases[]{
        {"drop.sql", "DROP TABLE employees", "readonly"},
        {"create.sql", "CREATE TABLE extra (a)", "readonly"},
        {"pragma.sql", "PRAGMA user_version=7", "readonly"},
        {"attach.sql", "\r\nATTACH DATABASE 'other.db' AS other",
         "Warning|Line 2: ATTACH cannot run from an SQL file. The file runs as one transaction, all or nothing; "
         "nothing was changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        scripted->shown.clear();
        scripted->fileAnswers.enqueue(file(c.file, {c.text}));
        trigger("btnOpenSQL");
        const QString shown = scripted->messages().value(0);
        if (c.message == "readonly")
            EXPECT_TRUE(shown.startsWith("Warning|ADO Error 1 of 1:") &&
                        shown.endsWith("attempt to write a readonly database"))
                << shown.toStdString();
        else
            EXPECT_EQ(shown, c.message);
        // Each case checks the row count, that no extra table exists, that user_version is
        // unchanged and that no attached file was made.
        EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(1)));
        EXPECT_EQ(value("SELECT COUNT(*) FROM sqlite_master WHERE name='extra'"), QVariant(qint64(0)));
        EXPECT_EQ(value("PRAGMA user_version"), QVariant(qint64(CurrentSchemaVersion())));
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + "other.db"));
    }
    // The store writes again afterwards.
    exec("UPDATE employees SET comment='still writable'");
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "still writable");
}

// A COMMIT in the middle of a file would keep what ran before a later failure: the file is refused
// at that line and nothing runs.
TEST_F(DataManagerFilesTest, ExecuteSqlFileRefusesTransactionControlNamingTheLine) {
    addEmployee("Ann");
    open(0);
    scripted->fileAnswers.enqueue(
        file("commit.sql", {"UPDATE employees SET comment='first';", "COMMIT;", "UPDATE nowhere SET a=1;"}));
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messages(),
              QStringList{"Warning|Line 2: COMMIT cannot run from an SQL file. The file runs as one transaction, all "
                          "or nothing; nothing was changed."});
    EXPECT_TRUE(value("SELECT comment FROM employees").isNull());

    // A text holding "select " is a text, not a query.
    scripted->shown.clear();
    // A double-quoted text holding "select " and both kinds of quotes. The file runs, and the
    // stored text has each doubled quote turned into a single one.
    scripted->fileAnswers.enqueue(
        file("text.sql", {"UPDATE employees SET comment=\"Please select one: \"\"A\"\" or 'B'\";"}));
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messages(), QStringList());
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "Please select one: \"A\" or 'B'");
}

// New SQL File asks for the file's name, makes it, and opens it in the user's editor: VISUAL (or
// EDITOR) in a terminal, else the desktop's program for text files; when there is none it says so.
TEST_F(DataManagerFilesTest, NewSqlFileOpensTheNewFileInTheUsersEditor) {
    // An empty executable script named x-terminal-emulator is made the only program on PATH. The
    // launcher only records the command it is given.
    const QString bin = dataFolder() + "bin/";
    QDir().mkpath(bin);
    const QString terminal = bin + "x-terminal-emulator";
    writeBytes(terminal, "#!/bin/sh\n");
    QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH"), oldVisual = qgetenv("VISUAL"), oldEditor = qgetenv("EDITOR");
    qputenv("PATH", bin.toLocal8Bit());
    // VISUAL is split into words, so the command is the terminal, -e, vim, -u, NONE and then the
    // new file.
    qputenv("VISUAL", "vim -u NONE");
    qunsetenv("EDITOR");
    open(0);
    scripted->fileAnswers.enqueue(dataFolder() + "fresh");
    trigger("btnNewSQL");
    EXPECT_EQ(scripted->shown.value(0).kind, "save");
    // The save dialog's answer has no extension, and the file is made as fresh.SQL.
    EXPECT_TRUE(QFileInfo(dataFolder() + "fresh.SQL").isFile()) << "the new file is made";
    ASSERT_EQ(services.launcher().started.size(), 1);
    EXPECT_EQ(services.launcher().started[0],
              (QStringList{terminal, "-e", "vim", "-u", "NONE", dataFolder() + "fresh.SQL"}));
    EXPECT_EQ(scripted->messageCount(), 0);

    // Without VISUAL, EDITOR is used in the same terminal.
    qunsetenv("VISUAL");
    qputenv("EDITOR", "nano");
    scripted->fileAnswers.enqueue(dataFolder() + "other.sql");
    trigger("btnNewSQL");
    ASSERT_EQ(services.launcher().started.size(), 2);
    EXPECT_EQ(services.launcher().started[1], (QStringList{terminal, "-e", "nano", dataFolder() + "other.sql"}));

    // No editor, no terminal, no desktop program for text files.
    QFile::remove(terminal);
    qunsetenv("EDITOR");
    scripted->fileAnswers.enqueue(dataFolder() + "third.sql");
    trigger("btnNewSQL");
    EXPECT_EQ(services.launcher().started.size(), 2);
    EXPECT_EQ(scripted->messages(),
              QStringList{"Warning|There is no editor for text files: set VISUAL or EDITOR, or choose a default "
                          "program for text files on the desktop. The file is " +
                          QDir::toNativeSeparators(dataFolder() + "third.sql") + "."});
    // PATH is restored; VISUAL and EDITOR are set again only if they held a value before.
    qputenv("PATH", oldPath);
    if (!oldVisual.isEmpty()) qputenv("VISUAL", oldVisual);
    if (!oldEditor.isEmpty()) qputenv("EDITOR", oldEditor);
}

// Password hashes stay out of CSV files; the SQL export, which restores the table, keeps them.
TEST_F(DataManagerFilesTest, CsvExportsOfEmployeesLeaveOutThePasswordsAndSaySo) {
    addEmployee("Ann");
    // The password column is given a stored value. The CSV must leave the column out and say why,
    // while the SQL export keeps the value.
    exec("UPDATE employees SET password='$argon2id$v=19$secret'");
    open(0);
    scripted->fileAnswers.enqueue(dataFolder() + "people.csv");
    trigger("btnExportCSV");
    const QString csv = readBytes(dataFolder() + "people.csv");
    EXPECT_FALSE(csv.contains("argon2")) << csv.toStdString();
    EXPECT_TRUE(csv.startsWith("\"id\",\"employee_name\",")) << csv.toStdString();
    EXPECT_FALSE(csv.section("\r\n", 0, 0).contains("password"));
    EXPECT_TRUE(csv.section("\r\n", 1, 1).startsWith("\"1\",\"Ann\",")) << csv.toStdString();
    EXPECT_EQ(scripted->messages(),
              QStringList{"Information|1 row(s) and a title row written to " + dataFolder() +
                          "people.csv.\r\n\r\nThe CSV file holds every column but password: password hashes do not "
                          "belong in files for people and spreadsheets. Export SQL keeps them."});
    scripted->fileAnswers.enqueue(dataFolder() + "people.sql");
    trigger("btnExportSQL");
    EXPECT_TRUE(ReadTextLines(dataFolder() + "people.sql").lines.value(0).contains("$argon2id$v=19$secret"));

    // Row 4 of the list is users. Its CSV message says only where the rows went.
    window->lbTables->setCurrentRow(4);  // Users: nothing left out, only where the rows went is said
    window->OpenCurrentEntry();
    scripted->shown.clear();
    scripted->fileAnswers.enqueue(dataFolder() + "users.csv");
    trigger("btnExportCSV");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_FALSE(scripted->lastMessage()->text.contains("holds every column"));
}

// A malformed record stops the wizard on its first page: the line and what is wrong are shown under
// the preview and in a message, Next does not go on, and nothing is imported.
TEST_F(DataManagerFilesTest, TheWizardRefusesAMalformedLineAndImportsNothing) {
    const QString csv = dataFolder() + "bad.csv";
    writeBytes(csv, "\"\",\"Ann\",\"1\"\r\n\"\",\"Bob\r\nSmith\",\"0\"\r\n\"\",\"Cleo\"\r\n");
    open(0);
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(csv);
    ASSERT_TRUE(wizard.Start());
    wizard.show();
    const QString problem = "Line 4: 2 fields where line 1 has 3. Nothing is imported from this file.";
    EXPECT_EQ(wizard.lblProblem->text(), problem);
    EXPECT_TRUE(wizard.lblProblem->isVisible());
    // The records before the bad line are still previewed, with the line break kept inside the
    // cell.
    EXPECT_EQ(wizard.sgPreview->Grid().Cells(1, 1), "Bob\r\nSmith") << "the records before it are shown";
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList{"Error|" + problem});
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(0)));

    // Another text qualifier reads the file differently, and the page says so at once.
    wizard.cboTextQualifier->setCurrentIndex(2);
    EXPECT_TRUE(wizard.lblProblem->text().startsWith("Line 2: ")) << wizard.lblProblem->text().toStdString();
}

// The table comes back exactly: export to CSV and import through the wizard gives every column but
// the generated id back byte for byte; export to SQL and Execute SQL File gives every column back.
TEST_F(DataManagerFilesTest, ExportsComeBackByteIdenticalThroughImportAndExecute) {
    // A US locale and an M/d/yyyy short date format make the exported dates read back with MDY.
    // Both are put back at the end of the test.
    const QString oldDateFormat = TConfig::ShortDateFormat();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TConfig::SetShortDateFormat("M/d/yyyy");
    // Texts with each kind of line break, blanks at both ends, both quote kinds, leading
    // characters that spreadsheets treat as formulas, a tab, an empty string, the word select and
    // non-ASCII letters.
    const QStringList texts{"first\r\nsecond",
                            "lone\nfeed",
                            "lone\rreturn",
                            "  blanks  ",
                            "He said \"hi\", 'yes'",
                            "=1+2",
                            "+49 30",
                            "-5",
                            "@SUM(A1)",
                            "\tTabbed",
                            "'=marked",
                            "",
                            "please select one",
                            "Müller €"};
    // For row i: to is i; message is NULL when i%3 is 0, else the text five places on; sent is at
    // hour i in UTC; read is NULL when i%4 is 0, else i%2. For example, row 4 gets texts[9] and
    // read 0.
    for (int i = 0; i < texts.size(); ++i) {
        TQuery q(dm->Store());
        q.SetSQL(
            "INSERT INTO messages (employee_to_id, employee_from_id, subject, message, time_sent, message_read) "
            "VALUES (:to, NULL, :subject, :message, :sent, :read)");
        q.SetParam("to", qint64(i));
        q.SetParam("subject", texts[i]);
        if (i % 3 == 0)
            q.SetNullParam("message");
        else
            q.SetParam("message", texts[(i + 5) % texts.size()]);
        q.SetParam("sent", DateTimeToDays(QDateTime(QDate(2024, 3, 4), QTime(i, 5, 9), Qt::UTC)));
        if (i % 4 == 0)
            q.SetNullParam("read");
        else
            q.SetParam("read", qint64(i % 2));
        q.ExecSQL();
    }
    // Renders each row as type name and value per column, so a number read back as text or a NULL
    // turned into empty text would not compare equal.
    const auto table = [this](bool withId) {
        TQuery q(dm->Store());
        q.SetSQL("SELECT * FROM messages ORDER BY id");
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int c = withId ? 0 : 1; c < q.FieldCount(); ++c)
                values << (q.IsNull(c) ? QStringLiteral("NULL")
                                       : QString::fromLatin1(q.Value(c).typeName()) + ":" + q.Value(c).toString());
            rows << values.join(u'|');
        }
        q.Close();
        return rows;
    };
    // The CSV round trip compares without ids, since the import numbers rows again. The SQL round
    // trip compares with them.
    const QStringList before = table(false), beforeWithIds = table(true);
    open(1);  // Messages
    ASSERT_EQ(window->CurrentTableCaption(), "Messages");

    scripted->fileAnswers.enqueue(dataFolder() + "messages.csv");
    trigger("btnExportCSV");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_TRUE(scripted->lastMessage()->text.startsWith("14 row(s) and a title row written to "));
    scripted->shown.clear();
    exec("DELETE FROM messages");
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(dataFolder() + "messages.csv");
    ASSERT_TRUE(wizard.Start());
    wizard.show();
    EXPECT_TRUE(wizard.rbComma->isChecked());
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    // MDY matches the M/d/yyyy format the export wrote.
    wizard.cboDateOrder->setCurrentIndex(wizard.cboDateOrder->findText("MDY"));
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    wizard.lbTables->setCurrentRow(wizard.lbTables->row(wizard.lbTables->findItems("messages", Qt::MatchExactly)[0]));
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard.btnFinish, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList());
    EXPECT_EQ(table(false), before);

    scripted->fileAnswers.enqueue(dataFolder() + "messages.sql");
    trigger("btnExportSQL");
    exec("DELETE FROM messages");
    scripted->fileAnswers.enqueue(dataFolder() + "messages.sql");
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messages(), QStringList());
    EXPECT_EQ(table(true), beforeWithIds);
    QLocale::setDefault(QLocale::c());
    TConfig::SetShortDateFormat(oldDateFormat);
}

// The Dates page shows the century two-digit years fall in (the spreadsheets' 1930 to 2029) and
// the import uses the one the user sets; with it the decimal symbol and the words for true and false.
TEST_F(DataManagerFilesTest, TheWizardImportsTwoDigitYearsInTheCenturyItShows) {
    const QString csv = dataFolder() + "years.csv";
    // Semicolon-separated. The first row has a 12-hour time and 04/03/24; the second has no time
    // and 31/12/30.
    writeBytes(csv, "\"\";\"Ann\";\"oui\";\"08:05 PM\";\"04/03/24\"\r\n\"\";\"Bob\";\"non\";;\"31/12/30\"\r\n");
    open(0);
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(csv);
    ASSERT_TRUE(wizard.Start());
    wizard.show();
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.pcWizard->currentIndex(), 1);
    EXPECT_EQ(wizard.cboDateOrder->currentText(), "YMD") << "31/12/30 could be 2031-12-30 as well";
    wizard.cboDateOrder->setCurrentIndex(wizard.cboDateOrder->findText("DMY"));
    EXPECT_EQ(wizard.spnCenturyStart->value(), 1930);
    EXPECT_EQ(wizard.lblCenturyEnd->text(), "to 2029");
    // With the century starting at 1900, two-digit years fall in 1900 to 1999. Read as DMY,
    // 04/03/24 becomes day 4, month 3, year 1924, and 31/12/30 becomes year 1930.
    wizard.spnCenturyStart->setValue(1900);
    EXPECT_EQ(wizard.lblCenturyEnd->text(), "to 1999");
    // The literals are set in upper case but match the lowercase words in the file, so they are
    // compared without regard to case.
    wizard.edtTrueLiteral->setText("OUI");
    wizard.edtFalseLiteral->setText("NON");
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    wizard.lbTables->setCurrentRow(0);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QTest::mouseClick(wizard.btnFinish, Qt::LeftButton);
    EXPECT_EQ(scripted->messages(), QStringList());
    EXPECT_DOUBLE_EQ(value("SELECT date_back FROM employees WHERE employee_name='Ann'").toDouble(),
                     DateToDays(QDate(1924, 3, 4)));
    EXPECT_DOUBLE_EQ(value("SELECT date_back FROM employees WHERE employee_name='Bob'").toDouble(),
                     DateToDays(QDate(1930, 12, 31)));
    // 08:05 PM is stored as 20:05. The second row's empty time field is stored as NULL.
    EXPECT_DOUBLE_EQ(value("SELECT time_back FROM employees WHERE employee_name='Ann'").toDouble(),
                     TimeToDays(QTime(20, 5)));
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE employee_name='Ann'"), QVariant(qint64(1)));
    EXPECT_EQ(value("SELECT checked_in FROM employees WHERE employee_name='Bob'"), QVariant(qint64(0)));
    EXPECT_TRUE(value("SELECT time_back FROM employees WHERE employee_name='Bob'").isNull());
}
