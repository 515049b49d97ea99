#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "DataManagerWindowFixture.h"
#include "ModalDialogs.h"
#include "data/Administration.h"
#include "data/DayCount.h"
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
    void trigger(const char* name) {
        QAction* command = window->action(name);
        ASSERT_NE(command, nullptr) << name;
        ASSERT_TRUE(command->isEnabled()) << name;
        command->trigger();
    }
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
    open(0);
    scripted->fileAnswers.enqueue(
        file("q.sql", {"select employee_name from employees", "where employee_name<>'manager'"}));
    trigger("btnOpenSQL");
    EXPECT_EQ(window->SelectedEntry(), -1);
    EXPECT_EQ(window->CurrentTableCaption(), "Query");
    ASSERT_EQ(data().rowCount(), 1) << "the text constant compares without regard to case";
    EXPECT_EQ(data().Text(0, 0), "Ann");

    scripted->fileAnswers.enqueue(file("bad.sql", {"select * from employees where comment='updated'"}));
    trigger("btnOpenSQL");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|Execute queries can only be executed not opened."});
    EXPECT_EQ(data().rowCount(), 1);
    EXPECT_EQ(data().columnCount(), 1) << "the Query keeps its previous statement";

    scripted->fileAnswers.enqueue(QString());
    trigger("btnOpenSQL");
    EXPECT_EQ(data().Text(0, 0), "Ann") << "a cancelled choice still shows the Query";

    // Import CSV does nothing while the Query holds a statement.
    trigger("btnImportCSV");
    EXPECT_TRUE(scripted->fileAnswers.isEmpty());
    EXPECT_EQ(scripted->shown.size(), 4);
}

TEST_F(DataManagerFilesTest, ExecutingAnSqlFileRunsItAsWrittenAndRefusesSelects) {
    addEmployee("Ann");
    open(0);
    scripted->fileAnswers.enqueue(file("s.sql", {"insert into employees (employee_name) select 'x'"}));
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messages(), QStringList{"Warning|SELECT Queries cannot be executed only opened."});
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(1)));

    scripted->shown.clear();
    scripted->fileAnswers.enqueue(file(
        "u.sql", {"update employees set comment='Back at Two';", "insert into users (login_name) values ('Eve');"}));
    trigger("btnExecuteSQL");
    EXPECT_EQ(scripted->messageCount(), 0);
    EXPECT_EQ(value("SELECT comment FROM employees").toString(), "Back at Two");
    EXPECT_EQ(data().Text(0, data().ColumnIndex("comment")), "Back at Two") << "the table is read again";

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
    scripted->fileAnswers.enqueue(dataFolder() + "out");
    trigger("btnExportCSV");
    EXPECT_EQ(ReadTextLines(dataFolder() + "out.CSV").lines.size(), 1);
    EXPECT_EQ(scripted->shown.last().kind, "save");
    EXPECT_EQ(scripted->shown.last().text, dataFolder() + "Employees.CSV") << "the caption is proposed";
    scripted->fileAnswers.enqueue(dataFolder() + "out.sql");
    trigger("btnExportSQL");
    EXPECT_TRUE(ReadTextLines(dataFolder() + "out.sql").lines.value(0).startsWith("INSERT INTO employees VALUES (1,"));

    dm->qryDataManager.SetSQL("SELECT * FROM employees");
    window->lbTables->clearSelection();
    window->OpenCurrentEntry();
    const qsizetype shown = scripted->shown.size();
    trigger("btnExportCSV");
    trigger("btnExportSQL");
    EXPECT_EQ(scripted->shown.size(), shown) << "no dialog for the Query";
}

TEST_F(DataManagerFilesTest, TheWizardWalksItsPagesAndImportsWithAPlaceholderColumn) {
    const QString csv =
        file("in.csv", {"name;last in;extra", "Ann;\"2020-12-31 22:30\";x", "", "Bob;2020-12-30 08:00;y"});
    open(0);
    TfrmImportCSVADO wizard(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(csv);
    ASSERT_TRUE(wizard.Start());
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Import Text Wizard");
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 0);
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    EXPECT_FALSE(wizard.btnFinish->isEnabled());
    EXPECT_TRUE(wizard.rbSemicolon->isChecked());
    EXPECT_EQ(wizard.slFile.size(), 3) << "empty lines are dropped";
    EXPECT_EQ(wizard.sgPreview->Grid().Cells(1, 1), "2020-12-31 22:30");
    EXPECT_EQ(wizard.cboDateOrder->currentText(), "YMD");
    EXPECT_EQ(wizard.edtDateDelimiter->text(), "-");
    EXPECT_EQ(wizard.edtTimeFormat->text(), "h:m");

    wizard.chkFirstRow->setChecked(true);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard.pcWizard->currentIndex(), 1);
    EXPECT_TRUE(wizard.btnBack->isEnabled());
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    ASSERT_EQ(wizard.pcWizard->currentIndex(), 2);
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
    EXPECT_EQ(scripted->messages(),
              QStringList{"Error|Line 2, column checked_in: 'maybe' is not a valid boolean value"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM employees"), QVariant(qint64(0)));
    EXPECT_NE(wizard.result(), QDialog::Accepted);

    TfrmImportCSVADO cancelled(*config, *dm, window.get());
    scripted->fileAnswers.enqueue(QString());
    EXPECT_FALSE(cancelled.Start()) << "a cancelled file choice ends the wizard";
}

TEST_F(DataManagerFilesTest, BackupAndRestoreGoThroughTheirDialogsAndMessages) {
    addEmployee("Ann");
    config->CompressBackup = true;
    open(0);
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

    exec("DELETE FROM employees");
    scripted->fileAnswers.enqueue(dataFolder() + "Backup/" + zips.first());
    scripted->answers.enqueue(mb::IDYES);
    trigger("btnRestore");
    EXPECT_EQ(scripted->messages().value(1), "Confirmation|Are you sure you want to overwrite your existing data in " +
                                                 dataFolder() + " with this archived data?");
    EXPECT_EQ(value("SELECT employee_name FROM employees").toString(), "Ann");
    EXPECT_EQ(data().rowCount(), 1) << "the table is shown again";

    scripted->shown.clear();
    trigger("btnRepair");
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->text, "Database repaired.");
}

// Another workstation keeps the file locked, so the backup waits: meanwhile the window goes on
// serving events and shows the progress window. Cancel leaves no file; the next backup finishes
// once the lock is let go.
TEST_F(DataManagerFilesTest, BackupRunsBesideTheWindowWithProgressAndCancel) {
    addEmployee("Ann");
    config->CompressBackup = true;
    open(0);
    QProcess holder;
    holder.start(DATA_WORKER_PATH, {"hold-exclusive", databasePath()});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "ready");
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(5);

    int ticksWhenShown = -1;
    {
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
    EXPECT_EQ(QDir(dataFolder() + "Backup").entryList(QDir::Files | QDir::Hidden), QStringList());

    {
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
