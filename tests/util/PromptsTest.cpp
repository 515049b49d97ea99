/*
 * Tests the scripted prompts and scoped services the other tests rely on. ScopedPrompts answers
 * message boxes from a queue of answers and records each box as "caption|text". When it leaves
 * scope, it reports a box the test did not account for, or an answer left unused, as a non-fatal
 * test failure; allowUnscripted lifts these checks. ScopedServices swaps the clock and system
 * services only until it ends.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "TestServices.h"

TEST(ScriptedPromptsTest, RecordsMessagesAndReturnsScriptedAnswers) {
    ScopedPrompts scripted;
    scripted->answers.enqueue(mb::IDNO);
    scripted->expectMessages(1);
    EXPECT_EQ(prompts().messageBox(nullptr, "Delete?", "Confirmation", mb::MB_YESNO | mb::MB_ICONQUESTION), mb::IDNO);
    EXPECT_EQ(prompts().messageBox(nullptr, "Done", "Information", mb::MB_ICONINFORMATION), mb::IDOK);
    EXPECT_EQ(scripted->messages(), (QStringList{"Confirmation|Delete?", "Information|Done"}));
}

TEST(ScriptedPromptsTest, AnUnscriptedMessageOrAnAnswerNeverAskedForFailsTheTest) {
    // EXPECT_NONFATAL_FAILURE runs the block and passes only if it raises exactly one non-fatal
    // failure containing the given text, so the failure ScopedPrompts reports becomes what is
    // tested.
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedPrompts scripted;
            prompts().messageBox(nullptr, "Disk full", "Warning", mb::MB_ICONWARNING);
        },
        "A message box the test did not script: Warning|Disk full");
    // A Yes/No box with no answer queued still returns IDYES, but counts as unscripted.
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedPrompts scripted;
            EXPECT_EQ(prompts().messageBox(nullptr, "Replace?", "Confirmation", mb::MB_YESNO), mb::IDYES);
        },
        "did not script: Confirmation|Replace?");
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedPrompts scripted;
            scripted->answer(mb::IDNO);
        },
        "1 scripted message box answer(s) never asked for");
}

TEST(ScriptedPromptsTest, ATestMayLetMessagesArriveUnscripted) {
    ScopedPrompts scripted;
    scripted->allowUnscripted();
    EXPECT_EQ(prompts().messageBox(nullptr, "Replace?", "Confirmation", mb::MB_YESNO), mb::IDYES);
    EXPECT_EQ(prompts().messageBox(nullptr, "Saved", "Information", mb::MB_OK), mb::IDOK);
    // The answer left unused raises no failure here, so allowUnscripted also waives the
    // unused-answer check.
    scripted->answer(mb::IDNO);
    EXPECT_EQ(scripted->messageCount(), 2);
}

TEST(ScopedServicesTest, ReplacesClockAndSystemForTheTestOnly) {
    QDateTime fixed(QDate(2026, 1, 2), QTime(3, 4, 5));
    {
        ScopedServices services;
        services.clock().now = fixed;
        EXPECT_EQ(platform::Now(), fixed);
        EXPECT_EQ(platform::system().userName(), "tester");
        EXPECT_TRUE(platform::system().specialFolder(platform::CSIDL_PERSONAL).startsWith(services.root()));
    }
    // Once the scope ends, Now() no longer returns the fixed time, so the replaced clock is gone.
    EXPECT_NE(platform::Now(), fixed);
}
