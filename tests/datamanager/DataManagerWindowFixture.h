#pragma once

#include <QTest>
#include <memory>

#include "../data/DataFixture.h"
#include "datamanager/ui/fDataManager.h"

// A data manager window over the fixture's database, opened as the main window opens it and
// shown offscreen at a size that shows every column. Its tests compare the messages shown after
// each of their steps.
class DataManagerWindowFixture : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        scripted->allowUnscripted();
        config->DMDetailView = true;
    }
    void TearDown() override {
        window.reset();
        DataTest::TearDown();
    }

    TfrmDataManager& open(int lastTable) {
        config->LastTable = uint16_t(lastTable);
        window = std::make_unique<TfrmDataManager>(*config, *dm);
        window->resize(1200, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    std::unique_ptr<TfrmDataManager> window;
};
