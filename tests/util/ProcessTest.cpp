#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "TestServices.h"
#include "platform/RunningMarker.h"
#include "util/Process.h"

TEST(ProcessTest, GetWindowsUserNameReturnsALongNameWhole) {
    ScopedServices services;
    services.system().user = "a.very.long.user.name.from.the.directory";
    ASSERT_GT(services.system().user.size(), 30);
    EXPECT_EQ(GetWindowsUserName(), "a.very.long.user.name.from.the.directory");
}

TEST(RunningMarkerTest, IsVisibleExactlyWhileHeld) {
    const QString name = QString("PresenzoMarkerTest-%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(platform::RunningMarker::exists(name));
    {
        platform::RunningMarker marker(name);
        EXPECT_TRUE(marker.isHeld());
        EXPECT_TRUE(platform::RunningMarker::exists(name));
        EXPECT_TRUE(platform::RunningMarker::exists(name));  // looking does not take it away

        platform::RunningMarker second(name);  // a second copy is never refused
        EXPECT_TRUE(second.isHeld());
    }
    EXPECT_FALSE(platform::RunningMarker::exists(name));
}

// The marker is a file of that name held with a lock: visible while held, and released by the
// system when the holder ends, even by a crash (a kill leaves it no chance to clean up).
TEST(RunningMarkerTest, IsReleasedWhenItsHolderIsKilled) {
    const QString name = QString("PresenzoMarkerKill-%1").arg(QCoreApplication::applicationPid());
    QProcess holder;
    holder.start(MARKER_HOLDER_PATH, {name});
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    EXPECT_EQ(holder.readAllStandardOutput(), "held\n");
    EXPECT_TRUE(platform::RunningMarker::exists(name));
    const QStringList files = platform::RunningMarker::markerFiles(name);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(QFileInfo(files[0]).fileName(), name);
    EXPECT_TRUE(QFileInfo(files[0]).isFile());

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_FALSE(platform::RunningMarker::exists(name));
    platform::RunningMarker next(name);
    EXPECT_TRUE(next.isHeld());
    EXPECT_TRUE(platform::RunningMarker::exists(name));
    for (const QString& file : files) QFile::remove(file);
}
