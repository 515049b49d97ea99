#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "TestServices.h"

TEST(ScriptedPromptsTest, RecordsMessagesAndReturnsScriptedAnswers) {
    ScopedPrompts scripted;
    scripted->answers.enqueue(mb::IDNO);
    EXPECT_EQ(prompts().messageBox(nullptr, "Delete?", "Confirmation", mb::MB_YESNO | mb::MB_ICONQUESTION), mb::IDNO);
    EXPECT_EQ(prompts().messageBox(nullptr, "Done", "Information", mb::MB_ICONINFORMATION), mb::IDOK);
    EXPECT_EQ(scripted->messages(), (QStringList{"Confirmation|Delete?", "Information|Done"}));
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
    EXPECT_NE(platform::Now(), fixed);
}
