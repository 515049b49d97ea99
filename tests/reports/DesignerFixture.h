#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "ReportsFixture.h"
#include "reports/ui/DesignerDataTree.h"
#include "reports/ui/DesignerInspector.h"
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

    // Drags a field of the data tree onto a band, `at` units from the band's top-left corner.
    bool dropField(const QString& dataSet, const QString& field, const QString& band, const QPointF& at) {
        QTreeWidgetItem* item = designer->DataTree()->FieldItem(dataSet, field);
        if (!item) return false;
        std::unique_ptr<QMimeData> mime(designer->DataTree()->FieldMime(item));
        const QPoint point = (view()->bandWidgetRect(band).topLeft() + at * scale()).toPoint();
        QDragEnterEvent enter(point, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view(), &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(point, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view(), &drop);
        return drop.isAccepted();
    }
    template <typename T>
    T* inspector(const QString& property) {
        return qobject_cast<T*>(designer->Inspector()->Editor(property));
    }
    // Types into an inspector text and presses Return.
    void typeInto(const QString& property, const QString& text) {
        auto* edit = inspector<QLineEdit>(property);
        ASSERT_NE(edit, nullptr) << property.toStdString();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    QString reports;
    std::unique_ptr<TfrmDesigner> designer;
};
