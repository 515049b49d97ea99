/*
 * Checks ReportTemplate::saveToFile when a write fails part-way, when it succeeds, and when the
 * target folder is missing. A full disk is imitated with a file-size limit set in a forked child,
 * so the limit never touches the test process, and the child's exit code carries the outcome back.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

using namespace reportengine;

namespace {

const QByteArray kOldTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9">
  <Variables>
    <item Name="SQL" Value="SELECT * FROM employees"/>
  </Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297"/>
</TfrxReport>
)";

// A marker instead of empty bytes makes a vanished file plain in the failure output.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A template far larger than the old one.
ReportTemplate largeTemplate() {
    ReportTemplate t = ReportTemplate::fromXml(kOldTemplate);
    // 200000 characters push the XML far above the 16384-byte limit used below.
    t.setVariable("SQL", "SELECT * FROM time_audit -- " + QString(200000, 'x'));
    return t;
}

// Saves the template in a child process whose files may not grow beyond maxBytes, as on a full
// disk. The child's exit code: 0 saved, 1 refused with ReportError, 2 anything else.
int saveWithFileSizeLimit(const ReportTemplate& t, const QString& path, rlim_t maxBytes) {
    const pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the process, so saveToFile gets a chance to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxBytes, maxBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 2;
        try {
            t.saveToFile(path);
            code = 0;
        } catch (const ReportError&) {
            code = 1;
        } catch (...) {
        }
        // _exit leaves without running exit handlers or flushing stdio buffers copied from the
        // parent.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 marks a child that was ended by a signal rather than exiting normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(TemplateSave, AFailedWriteKeepsTheOldTemplateWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Shared.fr3");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldTemplate);
    }
    // After the refused save, the file must still hold exactly the old bytes, and the folder must
    // hold only that file.
    EXPECT_EQ(saveWithFileSizeLimit(largeTemplate(), path, 16384), 1) << "the failure is reported";
    EXPECT_EQ(readAll(path), kOldTemplate);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Shared.fr3"})
        << "no temporary file is left behind";
}

TEST(TemplateSave, ASuccessfulSaveReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Shared.fr3");
    ReportTemplate::fromXml(kOldTemplate).saveToFile(path);
    const ReportTemplate large = largeTemplate();
    // 4 << 20 is 4 MiB, enough for the whole template, so the save succeeds and the file equals
    // toXml().
    EXPECT_EQ(saveWithFileSizeLimit(large, path, 4 << 20), 0);
    EXPECT_EQ(readAll(path), large.toXml());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Shared.fr3"});
}

TEST(TemplateSave, AFolderThatCannotBeWrittenIsSaid) {
    QTemporaryDir dir;
    // The folder "missing" is never created, so the save must throw a ReportError whose message
    // names the full path.
    const QString path = dir.filePath("missing/Shared.fr3");
    try {
        ReportTemplate::fromXml(kOldTemplate).saveToFile(path);
        ADD_FAILURE() << "saved into a folder that does not exist";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}
