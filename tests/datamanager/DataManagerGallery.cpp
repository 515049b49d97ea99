// Pictures of the data manager and its import wizard, page by page, for judging them by eye:
// datamanager_gallery <database> <folder>. The database is used as it is (make a copy first).
// Under an X server (xvfb-run) each picture also comes as a shot of the whole screen by `import`.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "data/fDM.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/fDataManager.h"
#include "datamanager/ui/fImportCSVADO.h"
#include "settings/Config.h"
#include "util/Prompts.h"
#include "util/TextFiles.h"
#include "widgets/DataStringGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/WidgetPrompts.h"

namespace {
void Save(QWidget* widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    widget->grab().save(folder + "/" + name + ".png");
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        QProcess::execute("import", {"-window", "root", folder + "/" + name + "-screen.png"});
}

// The wizard's file dialog answers with the sample file.
class GalleryPrompts : public NoWindowPrompts {
public:
    explicit GalleryPrompts(QString file) : m_file(std::move(file)) {}
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_file; }

private:
    QString m_file;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    TConfig config;
    config.DataPath = QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    config.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QString::fromLocal8Bit(argv[1]) + ";";
    TConfig::SetShortDateFormat(TConfig::NumericDateFormat(QLocale().dateFormat(QLocale::ShortFormat)));
    TDM dm(config);
    if (!dm.ConnectToDB()) return 1;
    config.LastTable = 3;
    config.DMDetailView = true;
    TfrmDataManager window(config, dm);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    Save(&window, folder, "datamanager-time-audit");
    window.lbTables->setCurrentRow(0);
    window.OpenCurrentEntry();
    window.ribbon->setCurrentTab("tabEdit");
    window.DBGrid1->SetTicked(1, true);
    window.DBGrid1->SetTicked(2, true);
    Save(&window, folder, "datamanager-employees-edit");
    window.pcDataView->setCurrentIndex(2);
    window.ribbon->setCurrentTab("tabTools");
    Save(&window, folder, "datamanager-record");

    // A changed record about to be lost by a switch of tables: the question, answered Cancel.
    installWidgetPrompts();
    TDataStringGridModel& record = window.sgRecord->Grid();
    record.setData(record.index(1, 1), record.Cells(1, 1) + " (changed)");
    QTimer::singleShot(500, [&] {
        QWidget* question = QApplication::activeModalWidget();
        if (!question) return;
        Save(question, folder, "datamanager-save-changes");
        QTest::keyClick(question, Qt::Key_Escape);
    });
    window.lbTables->setCurrentRow(1);

    QTemporaryDir files;
    const QString csv = files.filePath("sample.csv");
    WriteTextLines(
        csv,
        {"name;comment;arrived", "Ann;\"upstairs, left\";12/31/2020 10:30 PM", "Bob;at the desk;01/02/2021 08:15 AM"},
        TextEncoding::Utf8);
    setPrompts(std::make_unique<GalleryPrompts>(csv));
    TfrmImportCSVADO wizard(config, dm, &window);
    if (!wizard.Start()) return 1;
    wizard.show();
    (void)QTest::qWaitForWindowExposed(&wizard);
    Save(&wizard, folder, "wizard-1-delimiter");
    wizard.btnNextClick();
    Save(&wizard, folder, "wizard-2-dates");
    wizard.btnNextClick();
    wizard.lbTables->setCurrentRow(0);
    Save(&wizard, folder, "wizard-3-table");
    wizard.btnNextClick();
    Save(&wizard, folder, "wizard-4-columns");

    // A file with a record one field short, after a record with a quoted line break.
    const QString bad = files.filePath("bad.csv");
    QFile badFile(bad);
    if (!badFile.open(QIODevice::WriteOnly)) return 1;
    badFile.write(
        "name,comment,arrived\r\nAnn,\"upstairs,\r\nleft\",12/31/2020 10:30 PM\r\nBob,at the desk\r\n"
        "Cleo,front,01/02/2021 08:15 AM\r\n");
    badFile.close();
    setPrompts(std::make_unique<GalleryPrompts>(bad));
    TfrmImportCSVADO refusing(config, dm, &window);
    if (!refusing.Start()) return 1;
    refusing.show();
    (void)QTest::qWaitForWindowExposed(&refusing);
    refusing.btnNextClick();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), refusing.Problem(), QMessageBox::Ok, &refusing);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.show();
    (void)QTest::qWaitForWindowExposed(&box);
    Save(&refusing, folder, "wizard-refuses-malformed-line");
    return 0;
}
