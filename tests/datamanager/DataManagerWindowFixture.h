/*
 * Helpers for the data manager window tests. SetUp turns the detail view on. `open` builds a fresh
 * window for a chosen last table and waits until it is exposed. The click helpers first scroll
 * their target into view, then send a real mouse click to a point computed from the target's
 * on-screen rectangle. TearDown resets the window before the base fixture's own TearDown runs.
 */
#pragma once

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "../data/DataFixture.h"
#include "data/QueryTableModel.h"
#include "datamanager/ui/DataGrid.h"
#include "datamanager/ui/fDataManager.h"

// A data manager window over the fixture's database, opened as the main window opens it and
// shown offscreen at a size that shows every column. Its tests compare the messages shown after
// each of their steps.
class DataManagerWindowFixture : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        scripted->allowUnscripted();
        // With DMDetailView true the window opens on the grid page (index 0); a test that wants
        // the record page (index 2) sets it false before calling open.
        config->DMDetailView = true;
    }
    void TearDown() override {
        window.reset();
        DataTest::TearDown();
    }

    // Replaces any earlier window, so one test may call open twice to reopen on another table. The
    // value is cast to uint16_t; values past the table list, such as 5 or 9, open the query view
    // instead of a table.
    TfrmDataManager& open(int lastTable) {
        config->LastTable = uint16_t(lastTable);
        window = std::make_unique<TfrmDataManager>(*config, *dm);
        window->resize(1200, 700);
        window->show();
        // Clicks are placed from viewport geometry, which is only valid once the window is
        // exposed; on failure the test goes on and reports it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    TDataGrid& grid() { return *window->DBGrid1; }
    QueryTableModel& data() { return window->DataSet(); }
    int col(const char* name) { return data().ColumnIndex(name); }

    void clickEntry(int row) {
        QListWidget* list = window->lbTables;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void clickCell(int row, int column, Qt::KeyboardModifiers keys = {}) {
        const QModelIndex index = data().index(row, column);
        // visualRect of a row or column scrolled out of sight lies outside the viewport, so the
        // cell is brought into view before its centre is taken.
        grid().scrollTo(index);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, keys, grid().visualRect(index).center());
    }
    void clickTitle(int column) {
        QHeaderView* titles = grid().horizontalHeader();
        grid().scrollTo(data().index(0, column));
        // The header section's middle: its left edge in viewport coordinates plus half its width,
        // at half the header's height.
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }
    void clickTick(int row, Qt::KeyboardModifiers keys = {}) {
        QHeaderView* indicator = grid().verticalHeader();
        // Eight pixels below the top of the row's section lands inside the row indicator without
        // needing the row height.
        const QPoint at(indicator->width() / 2, indicator->sectionViewportPosition(row) + 8);
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, keys, at);
    }
    void trigger(const char* name) {
        QAction* command = window->action(name);
        // ASSERT_NE in a void helper returns only from the helper; the test itself goes on and is
        // marked failed, with the action name in the message.
        ASSERT_NE(command, nullptr) << name;
        command->trigger();
    }
    QStringList columnTexts(int column) {
        QStringList texts;
        // Texts come in model row order, so after a sort they show the order the database
        // returned.
        for (int r = 0; r < data().rowCount(); ++r) texts << data().Text(r, column);
        return texts;
    }

    std::unique_ptr<TfrmDataManager> window;
};
