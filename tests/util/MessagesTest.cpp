/*
 * Tests that ShowMessageBox picks its caption from the flags and returns the scripted or default
 * button, and that ConfirmMessage, GetADOErrorText and ShowADOErrors build the caption, flags and
 * text they show; every box goes through scripted prompts that record it.
 */
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "util/Messages.h"

// A caption comes only from an exact icon value: 16, 32, 48 and 64 each give one, while 52 (48
// plus 4), 36 (32 plus 4), 49 and 0 give none, so button bits added to an icon lose the caption.
TEST(MessagesTest, ShowMessageBoxChoosesTheCaptionFromTheExactFlags) {
    const struct {
        int flags;
        const char* caption;
    } cases[] = {
        {16, "Stop"}, {32, "Question"}, {48, "Warning"}, {64, "Information"}, {52, ""}, {36, ""}, {0, ""}, {49, ""},
    };
    ScopedPrompts scripted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        scripted->expectMessages(1);
        ShowMessageBox("Text", c.flags);
        ASSERT_NE(scripted->lastMessage(), nullptr);
        EXPECT_EQ(scripted->lastMessage()->caption, c.caption);
        EXPECT_EQ(scripted->lastMessage()->flags, c.flags);
        EXPECT_EQ(scripted->lastMessage()->text, "Text");
    }
}

TEST(MessagesTest, ShowMessageBoxReturnsTheButtonPressed) {
    ScopedPrompts scripted;
    scripted->answers.enqueue(mb::IDNO);
    scripted->expectMessages(1);
    EXPECT_EQ(ShowMessageBox("Continue?", mb::MB_YESNO | mb::MB_ICONWARNING), mb::IDNO);
    // Once the queue of answers is empty, a box returns IDOK.
    EXPECT_EQ(ShowMessageBox("Saved", mb::MB_ICONINFORMATION), mb::IDOK);
}

TEST(MessagesTest, ConfirmMessageAsksWithTheQuestionIcon) {
    ScopedPrompts scripted;
    scripted->answer(mb::IDNO);
    scripted->answer(mb::IDYES);
    EXPECT_EQ(ConfirmMessage("Delete the record?", mb::MB_YESNO), mb::IDNO);
    EXPECT_EQ(ConfirmMessage("Delete the record?", mb::MB_YESNO), mb::IDYES);
    ASSERT_EQ(scripted->messageCount(), 2);
    EXPECT_EQ(scripted->lastMessage()->caption, "Confirmation");
    EXPECT_EQ(scripted->lastMessage()->flags, mb::MB_YESNO | mb::MB_ICONQUESTION);
    EXPECT_EQ(scripted->lastMessage()->text, "Delete the record?");
}

// The text gives the last error's position and the count, then two "\r" and that error's
// description; the numbers paired with the errors never appear, and an empty list gives "".
TEST(MessagesTest, GetADOErrorTextDescribesTheLastErrorOfTheList) {
    const DbErrorList three{{"first failure", 1}, {"second failure", 2}, {"third failure", 3}};
    EXPECT_EQ(GetADOErrorText(three), "ADO Error 3 of 3:\r\rthird failure");
    EXPECT_EQ(GetADOErrorText({{"only one", 7}}), "ADO Error 1 of 1:\r\ronly one");
    EXPECT_EQ(GetADOErrorText({}), "");
}

// An empty list shows nothing; otherwise a single Warning box shows GetADOErrorText of the whole
// list, here "2 of 2" and the second error.
TEST(MessagesTest, ShowADOErrorsWarnsOnlyWhenThereAreErrors) {
    ScopedPrompts scripted;
    ShowADOErrors({});
    EXPECT_EQ(scripted->messageCount(), 0);

    scripted->expectMessages(1);
    ShowADOErrors({{"no such table: staff", 1}, {"syntax error", 1}});
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Warning");
    EXPECT_EQ(scripted->lastMessage()->flags, mb::MB_ICONWARNING);
    EXPECT_EQ(scripted->lastMessage()->text, "ADO Error 2 of 2:\r\rsyntax error");
}
