#include <gtest/gtest.h>

#include <QCoreApplication>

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
