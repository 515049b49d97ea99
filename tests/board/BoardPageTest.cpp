/*
 * Drives a board page standing alone against a fixture database. It connects, refreshes and shows
 * the page, then checks several things: the rows and the employee list load, typing in the combo
 * highlights a row, and a click on the In cell is saved. Switching the view or dropping the data
 * module must raise no message.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "BoardFixture.h"
#include "settings/Config.h"

// The board page works on its own, without the main window around it.
class BoardPageTest : public BoardFixture {};

TEST_F(BoardPageTest, APageOnItsOwnLoadsFindsAndSavesRows) {
    const qint64 anna = addEmployee("Anna", false);
    addEmployee("Daniel", true);
    TConfig config;
    config.Initialize();
    TDM data(config);
    BoardPage page(config);
    page.setDataModule(&data);
    ASSERT_TRUE(data.ConnectToDB());
    page.RefreshControls();
    page.resize(1000, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    ASSERT_EQ(page.board->rowCount(), 2);
    EXPECT_EQ(page.cboEmployee->count(), 2);
    EXPECT_EQ(page.cCommentCol, page.board->columnCount() - 1);

    QTest::keyClicks(page.cboEmployee->lineEdit(), "dan");
    // Typing "dan" picks Daniel, the second of the two rows, and the page also records that row as
    // its last selection.
    EXPECT_EQ(page.board->highlightedRow(), 1);
    EXPECT_EQ(page.iLastSelRow, 1);

    const QModelIndex in = page.board->index(0, 1);
    QTest::mouseClick(page.grdBoard->viewport(), Qt::LeftButton, {}, page.grdBoard->visualRect(in).center());
    EXPECT_EQ(stored(anna).checkedIn, 1);

    page.showView(BoardKind::Resources);
    EXPECT_EQ(page.board->rowCount(), 0);
    page.setDataModule(nullptr);
    EXPECT_EQ(prompts->messageCount(), 0);
}
