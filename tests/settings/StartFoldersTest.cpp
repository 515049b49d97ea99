#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/RealServices.h"

namespace {
// Every file under Folder, relative to it.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// Gives everybody the folder, so that the program may run there as an ordinary user.
void openToAll(const QString& folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
}
}  // namespace

// The program started by an ordinary user (root's tests run it as "nobody") from some folder: the
// machine-wide folder is not writable for that user, which is no error, and nothing is written
// into the folder it was started from.
TEST(StartFoldersTest, AStartByAnOrdinaryUserWritesNothingInTheCurrentFolderAndLogsNoError) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char* sub : {"cwd", "home", "state"}) QDir(root.path()).mkpath(sub);
    for (const char* sub : {"", "/cwd", "/home", "/state"}) openToAll(root.path() + sub);

    QProcess starter;
    starter.setProgram(SETTINGS_STARTER_PATH);
    starter.setWorkingDirectory(root.path() + "/cwd");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path() + "/home");
    env.insert("XDG_STATE_HOME", root.path() + "/state");
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    starter.setProcessEnvironment(env);
    if (geteuid() == 0)
        starter.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        });
    starter.start();
    ASSERT_TRUE(starter.waitForFinished(30000));
    ASSERT_EQ(starter.exitCode(), 0) << starter.readAllStandardError().toStdString();
    const QStringList folders = QString::fromUtf8(starter.readAllStandardOutput()).split('\n');
    ASSERT_GE(folders.size(), 2);
    EXPECT_TRUE(folders[0].startsWith(root.path() + "/home/")) << folders[0].toStdString();
    EXPECT_TRUE(folders[1].startsWith(root.path() + "/home/")) << folders[1].toStdString();

    EXPECT_EQ(filesUnder(root.path() + "/cwd"), QStringList());
    EXPECT_EQ(filesUnder(root.path() + "/state"), QStringList());
    EXPECT_FALSE(filesUnder(root.path()).join(' ').contains("PresenzoErrors.log"));
}

// Until the data folder is known, the error log goes to the user's state folder.
TEST(StartFoldersTest, TheStateFolderIsXdgStateHomeElseTheLocalStateFolderInHome) {
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const platform::RealSystem system;
    qputenv("HOME", "/home/someone");
    qputenv("XDG_STATE_HOME", "/var/tmp/state/");
    EXPECT_EQ(system.specialFolder(platform::CSIDL_LOCAL_APPDATA), "/var/tmp/state");
    qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(system.specialFolder(platform::CSIDL_LOCAL_APPDATA), "/home/someone/.local/state");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(system.specialFolder(platform::CSIDL_LOCAL_APPDATA), "/home/someone/.local/state");
    savedState.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", savedState);
    qputenv("HOME", savedHome);
}
