/*
 * Checks how handing a file or address to a desktop tool reports whether the tool took it, using
 * fake xdg tools whose exit codes each test sets. platform::launcher().handOver and open give a
 * bool, while platform::HandOver, given a wait, gives a result kind that tookIt() turns into a yes
 * or no. LaunchFile adds a "Launch Error" message when the hand-over fails. The fake tools record
 * their arguments one per line, so a test can compare exactly what arrived.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FakeDesktopTools.h"
#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "platform/HandOver.h"
#include "platform/Services.h"
#include "util/Launch.h"

namespace {

// The real launcher over desktop tools of the test's own, which end as a desktop without a browser
// or mail program ends them: xdg-email with 3 (no mail tool), xdg-open with 4 (the action failed).
class HandOverTest : public ::testing::Test {
protected:
    ScopedServices services;
    ScopedPrompts scripted;
};

// Only exit code 0 counts as taken; 1, 3 and 4 all give false. The arguments hold a blank and a
// semicolon, so recording them one per line shows that each reaches the tool as one argument,
// neither split nor run through a shell.
TEST_F(HandOverTest, TheToolsExitCodeSaysWhetherTheFileWasTaken) {
    const struct {
        int exitCode;
        bool taken;
    } cases[] = {{0, true}, {1, false}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        // Fresh fake tools for each case, so calls() holds only this case's arguments.
        ScopedFakeDesktopTools tools;
        tools.tool("xdg-email", c.exitCode);
        EXPECT_EQ(platform::launcher().handOver("xdg-email", {"--attach", "/tmp/a b.pdf", "--subject", "R; rm x"}),
                  c.taken)
            << c.exitCode;
        EXPECT_EQ(tools.calls("xdg-email"), "--attach\n/tmp/a b.pdf\n--subject\nR; rm x\n") << "arguments arrive whole";
    }
}

TEST_F(HandOverTest, AToolThatKeepsRunningHasTakenIt) {
    ScopedFakeDesktopTools tools(200);
    tools.tool("xdg-email", 0, 2);
    // The tool is set to still be running when the wait given to HandOver ends, so the kind is
    // StillRunning, which tookIt() counts as taken.
    const platform::HandOverResult result = platform::HandOver("xdg-email", {"mailto:a@b.c"}, 200);
    EXPECT_EQ(result.kind, platform::HandOverResult::StillRunning);
    EXPECT_TRUE(result.tookIt());
}

TEST_F(HandOverTest, AMissingToolCouldNotBeStarted) {
    ScopedFakeDesktopTools tools;
    // A name that matches no program gives NotStarted, and the bool launcher reports false for it
    // as well.
    const platform::HandOverResult result = platform::HandOver("presenzo-no-such-tool", {}, 1000);
    EXPECT_EQ(result.kind, platform::HandOverResult::NotStarted);
    EXPECT_FALSE(result.tookIt());
    EXPECT_FALSE(platform::launcher().handOver("presenzo-no-such-tool", {}));
}

TEST_F(HandOverTest, OpeningAFileOrAddressAsksXdgOpenAndHearsItsAnswer) {
    QTemporaryDir dir;
    const QString page = dir.filePath("hours page.html");
    QFile(page).open(QIODevice::WriteOnly);
    ScopedFakeDesktopTools tools;
    tools.tool("xdg-open", 4);
    EXPECT_FALSE(platform::launcher().open(page));
    EXPECT_FALSE(platform::launcher().open("https://example.com/a b?x=1&y=2"));
    // The file path arrives as it is, while the address has its blank encoded as %20 and keeps its
    // "?", "&" and "=".
    EXPECT_EQ(tools.calls("xdg-open"), page + "\nhttps://example.com/a%20b?x=1&y=2\n");

    tools.tool("xdg-open", 0);
    EXPECT_TRUE(platform::launcher().open(page));
    EXPECT_TRUE(LaunchFile("mailto:someone@example.com"));
    // With exit code 3, LaunchFile of the same mailto address fails and shows exactly one error
    // message.
    tools.tool("xdg-open", 3);
    scripted->expectMessages(1);
    EXPECT_FALSE(LaunchFile("mailto:someone@example.com")) << "the failure reaches the caller";
    EXPECT_EQ(scripted->messages(), QStringList{"Launch Error|Could not launch mailto:someone@example.com"});
}

}  // namespace
