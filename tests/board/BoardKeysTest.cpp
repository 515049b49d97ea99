/*
 * Checks that F5 reloads the board while another ribbon tab is current. Anna is checked in and
 * Daniel added straight in the file after start, and both changes must show with no message.
 */
#include "BoardFixture.h"

class BoardKeysTest : public BoardFixture {};

TEST_F(BoardKeysTest, F5ReloadsTheBoardFromAnyTab) {
    const qint64 id = addEmployee("Anna", false);
    start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    sql(QString("UPDATE employees SET checked_in=1 WHERE id=%1").arg(id));
    addEmployee("Daniel", true);
    form->ribbon->setCurrentTab("tabTools");
    QTest::keyClick(form.get(), Qt::Key_F5);
    ASSERT_EQ(board().rowCount(), 2);
    EXPECT_TRUE(board().row(rowOf("Anna")).In);
    EXPECT_EQ(prompts->messageCount(), 0);
}
