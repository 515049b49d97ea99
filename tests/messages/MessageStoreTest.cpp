/*
 * Tests for the message store functions against the fixture's database. SendMessageTo writes one
 * unread row per recipient, stamped with the fixture clock's time, and a refused row takes the
 * whole batch with it. MarkMessageRead changes only the row with the given id, and only for that
 * row's recipient. MessagesFor lists one recipient's messages newest first, with the sender's
 * name. Each test reads the messages table back through the fixture's count() and value() helpers
 * rather than through the store.
 */
#include <gtest/gtest.h>

#include "MessagesFixture.h"
#include "messages/MessageStore.h"
#include "util/Errors.h"

TEST_F(MessagesTest, AMessageToOneEmployeeIsStoredUnreadWithTheTimeItWasSent) {
    // The fixture clock is fixed so that time_sent, stored as a day count, converts back to
    // exactly this moment.
    services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(10, 15, 30));
    SendMessageTo(*dm, {staff[1]}, dora, "Lunch", "Line one\nLine two");
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(value("SELECT employee_to_id FROM messages").toLongLong(), staff[1]);
    EXPECT_EQ(value("SELECT employee_from_id FROM messages").toLongLong(), dora);
    EXPECT_EQ(value("SELECT subject FROM messages").toString(), "Lunch");
    EXPECT_EQ(value("SELECT message FROM messages").toString(), "Line one\nLine two");
    EXPECT_EQ(value("SELECT message_read FROM messages").toLongLong(), 0);
    EXPECT_EQ(DaysToDateTime(value("SELECT time_sent FROM messages").toDouble()), services.clock().now);
}

TEST_F(MessagesTest, AMessageToEveryoneIsOneRowPerRecipient) {
    SendMessageTo(*dm, staff, dora, "the staff's lunch", "It's on Friday.");
    EXPECT_EQ(count(), 5);
    for (const qint64 id : staff) EXPECT_EQ(count(QString("employee_to_id=%1").arg(id)), 1) << id;
    // The doubled apostrophes are SQL escapes, so the query matches only if the stored subject and
    // text kept their single apostrophes.
    EXPECT_EQ(
        count(QString("employee_from_id=%1 AND subject='the staff''s lunch' AND message='It''s on Friday.'").arg(dora)),
        5);
}

TEST_F(MessagesTest, WhenOneRowIsRefusedNoRecipientGetsTheMessage) {
    // The trigger aborts only the insert for Gus, the fourth employee. The send then throws
    // DatabaseError, and a count of zero shows that the rows for the first three were not left
    // behind.
    exec(QString("CREATE TRIGGER refuse_fourth BEFORE INSERT ON messages WHEN NEW.employee_to_id=%1 "
                 "BEGIN SELECT RAISE(ABORT,'recipient refused'); END")
             .arg(staff[3]));
    EXPECT_THROW(SendMessageTo(*dm, staff, dora, "Subject", "Text"), DatabaseError);
    EXPECT_EQ(count(), 0);
    // The store is usable afterwards.
    SendMessageTo(*dm, {staff[1]}, dora, "Subject", "Text");
    EXPECT_EQ(count(), 1);
}

TEST_F(MessagesTest, AMessageIsMarkedReadByItsOwnId) {
    // Both messages share a sent time, so time cannot tell them apart and only the id picks the
    // row.
    const QDateTime sameSecond(QDate(2026, 3, 10), QTime(9, 0, 0));
    const qint64 first = storeMessage(dora, staff[1], "first", sameSecond);
    const qint64 second = storeMessage(dora, staff[2], "second", sameSecond);
    EXPECT_TRUE(MarkMessageRead(*dm, second, dora));
    EXPECT_EQ(value(QString("SELECT message_read FROM messages WHERE id=%1").arg(first)).toLongLong(), 0);
    EXPECT_EQ(value(QString("SELECT message_read FROM messages WHERE id=%1").arg(second)).toLongLong(), 1);
}

TEST_F(MessagesTest, NobodyMarksAnotherPersonsMessage) {
    const qint64 forEli = storeMessage(staff[1], staff[2], "for Eli", QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    EXPECT_FALSE(MarkMessageRead(*dm, forEli, dora));
    EXPECT_EQ(count("message_read=1"), 0);
}

TEST_F(MessagesTest, TheListHoldsTheRecipientsMessagesNewestFirstWithSenderNames) {
    // Dora receives three of these four messages. The message to Eli must not be listed. The
    // sender of the last one is deleted afterwards, so it is listed with a placeholder name but
    // keeps the sender's id.
    storeMessage(dora, staff[1], "older", QDateTime(QDate(2026, 3, 9), QTime(8, 0)), true);
    storeMessage(dora, staff[2], "newest", QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    storeMessage(staff[1], dora, "not Dora's", QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    const qint64 gone = addEmployee("Ivy");
    storeMessage(dora, gone, "from someone who left", QDateTime(QDate(2026, 3, 8), QTime(8, 0)));
    exec(QString("DELETE FROM employees WHERE id=%1").arg(gone));

    const QList<ReceivedMessage> list = MessagesFor(*dm, dora);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].subject, "newest");
    EXPECT_EQ(list[0].fromName, "Fay");
    EXPECT_FALSE(list[0].read);
    EXPECT_EQ(list[0].timeSent, QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    EXPECT_EQ(list[1].subject, "older");
    EXPECT_EQ(list[1].fromName, "Eli");
    EXPECT_TRUE(list[1].read);
    EXPECT_EQ(list[1].text, "Text of older");
    EXPECT_EQ(list[2].fromName, "(deleted employee)");
    EXPECT_EQ(list[2].fromId, gone);
}
