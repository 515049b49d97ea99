#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>

#include "FullDisk.h"
#include "OtherWorkstation.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestServices.h"
#include "board/HoursPage.h"
#include "board/HtmlSchedule.h"
#include "data/Backup.h"
#include "data/QueryTableModel.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "datamanager/SqlFiles.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"
#include "settings/Config.h"
#include "util/Errors.h"
#include "util/Files.h"

namespace {
// Every kind of file the program writes, each over an old copy, on a file system with no space
// left: every write fails with a message that names the file, and every old file stays as it was.
class FullDiskTest : public ::testing::Test {
protected:
    ScopedServices services;
    ScopedPrompts prompts;
    FullDisk disk;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

    QString on(const QString& relative) const { return disk.folder() + relative; }

    void SetUp() override {
        TestSystem& system = services.system();
        system.folders[platform::CSIDL_PERSONAL] = on("home");
        system.folders[platform::CSIDL_COMMON_DOCUMENTS] = on("shared");
        system.temp = on("tmp");
        system.app = on("data");
        for (const char* folder : {"home", "shared", "tmp", "data", "export"}) QDir().mkpath(on(folder));
        CreateDatabaseFile(on("data/presenzo.mdb"));
        for (const char* name : {"Ada", "Grace", "Linus"})
            RawDb(on("data/presenzo.mdb"))
                .exec("INSERT INTO employees (employee_name,checked_in) VALUES (?,1)", {name});
        writeIni(on("data/Presenzo.ini"), "[Options]\nSecurity=1\nAutoExport=1\nHTMLSchedulePath=" + on("export/") +
                                              "\n[Scheduler]\nInterval=30\n");
        writeBytes(on("data/") + ScheduleExporter::TemplateName, "<html><body>%PresenzoSchedule%</body></html>\r\n");
        writeBytes(on("data/") + HoursWorkedTemplateName, "<html><body>%Date% %HoursWorkedData%</body></html>\r\n");
        config = std::make_unique<TConfig>();
        config->Initialize();
        ASSERT_EQ(config->DataPath, on("data/"));
        config->TakeNotices();
        dm = std::make_unique<TDM>(*config);
        ASSERT_TRUE(dm->ConnectToDB()) << dm->ErrorMsg.toStdString();
    }

    void TearDown() override { dm.reset(); }

    // The error text of a settings save, which reports through the notices.
    QString settingsFailure(bool saved) {
        QStringList texts;
        for (const SettingsNotice& notice : config->TakeNotices()) texts << notice.text;
        return saved ? QString() : texts.join('\n');
    }

    static QString thrownBy(const std::function<void()>& write) {
        try {
            write();
            return {};
        } catch (const AppError& error) {
            return error.message();
        } catch (const reportengine::ReportError& error) {
            return error.message();
        }
    }

    QString hoursPageFile() const {
        const QFileInfo temporary(MakeReportTempFileName(1));
        return temporary.path() + '/' + temporary.completeBaseName() + ".html";
    }
};
}  // namespace

TEST_F(FullDiskTest, EveryKindOfFileFailsByNameAndKeepsItsOldCopy) {
    QueryTableModel employees(dm->Store());
    employees.SetTable("employees");
    ScheduleExporter exporter;
    // The hours are read while there is room: the database's own work on a full disk is not the point.
    const PageTemplate hoursPage = HoursWorkedPage(*dm, config->DataPath);
    QDir().mkpath(on("data/Reports"));
    reportengine::ReportTemplate report;
    report.setVariable("SQL", "SELECT * FROM time_audit");
    const struct {
        const char* kind;
        QString file;
        std::function<QString()> write;
    } writers[] = {
        {"shared settings", on("data/Presenzo.ini"), [&] { return settingsFailure(config->SaveOptions()); }},
        {"machine settings", config->MachineIniFile, [&] { return settingsFailure(config->SaveMachineOptions()); }},
        {"user settings", config->UserIniFile, [&] { return settingsFailure(config->SaveUserOptions()); }},
        {"schedule page", on("export/") + ScheduleExporter::PageName,
         [&] {
             return exporter.run({config->HTMLSchedulePath, config->DataPath, 60},
                                 [] { return QString("<table><tr><td>Ada</td></tr></table>"); });
         }},
        {"hours page", hoursPageFile(), [&] { return thrownBy([&] { WriteHoursPageFile(hoursPage); }); }},
        {"CSV export", on("export/employees.csv"),
         [&] { return thrownBy([&] { ExportDataSetToCSV(on("export/employees.csv"), employees); }); }},
        {"SQL export", on("export/employees.sql"),
         [&] { return thrownBy([&] { ExportDataSetToSQL(on("export/employees.sql"), employees, "employees"); }); }},
        {"report template", on("data/Reports/Hours.fr3"),
         [&] { return thrownBy([&] { report.saveToFile(on("data/Reports/Hours.fr3")); }); }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.kind);
        // The old copy: the file as a previous run wrote it, or a stand-in for it.
        if (!QFileInfo::exists(writer.file)) writeBytes(writer.file, QByteArray("old ") + writer.kind + "\r\n");
        const QByteArray old = readBytes(writer.file);
        ASSERT_FALSE(old.isEmpty());
        const QString message = disk.whileFull(writer.write);
        EXPECT_TRUE(message.contains(writer.file)) << message.toStdString();
        EXPECT_EQ(readBytes(writer.file), old);
    }
    // With room again, the same writers work and replace the old copies.
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.kind);
        const QByteArray old = readBytes(writer.file);
        EXPECT_EQ(writer.write(), QString());
        EXPECT_NE(readBytes(writer.file), old);
    }
}

// A backup never replaces a file: on a full disk it fails naming its file, leaves nothing under
// that name and leaves the backups already there as they were.
TEST_F(FullDiskTest, ABackupOnAFullDiskFailsByNameAndLeavesTheEarlierBackups) {
    const QString folder = on("data/Backup");
    QDir().mkpath(folder);
    const QString earlier = folder + "/2026-12-01_09-00-00.zip";
    writeBytes(earlier, "an earlier backup\r\n");
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 0));
    const QString backup = BackupFileName(folder, at, true, on("data/presenzo.mdb"));

    const QString message =
        disk.whileFull([&] { return thrownBy([&] { BackupDatabase(on("data/presenzo.mdb"), folder, at, true); }); });
    EXPECT_TRUE(message.contains(QFileInfo(backup).fileName())) << "message: " << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(readBytes(earlier), QByteArray("an earlier backup\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"2026-12-01_09-00-00.zip"});

    EXPECT_EQ(thrownBy([&] { BackupDatabase(on("data/presenzo.mdb"), folder, at, true); }), QString());
    EXPECT_TRUE(QFileInfo(backup).size() > 0);
}
