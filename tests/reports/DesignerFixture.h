#pragma once

#include <QAction>
#include <QDir>
#include <QTest>
#include <memory>

#include "ReportsFixture.h"
#include "reports/ui/DesignerPageView.h"
#include "reports/ui/fDesigner.h"

// A designer window over the test's own database, driven without its modal loop; templates are
// saved into the test's reports folder.
class DesignerTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        reports = dataFolder() + "Reports/";
        QDir().mkpath(reports);
        config->ReportsPath = reports;
    }
    void TearDown() override {
        if (designer) designer->Document().undoStack().setClean();
        designer.reset();
        ReportsTest::TearDown();
    }

    TfrmDesigner& open() {
        designer = std::make_unique<TfrmDesigner>(*binding, reports);
        designer->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
        return *designer;
    }
    reportengine::designer::DesignDocument& doc() { return designer->Document(); }
    DesignerPageView* view() { return designer->PageView(); }
    double scale() { return view()->scale(); }
    void trigger(const char* action) {
        QAction* a = designer->Action(action);
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    // Presses the left button at `from`, moves in two steps and lets go at `to` (widget points).
    void drag(const QPointF& from, const QPointF& to) {
        QTest::mousePress(view(), Qt::LeftButton, {}, from.toPoint());
        QTest::mouseMove(view(), ((from + to) / 2).toPoint());
        QTest::mouseMove(view(), to.toPoint());
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to.toPoint());
    }

    QString reports;
    std::unique_ptr<TfrmDesigner> designer;
};
