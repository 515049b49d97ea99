#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "ReportsFixture.h"
#include "app/fMain.h"
#include "reports/ui/fReports.h"

namespace {

class MainWindowReportsTest : public ReportsTest {};

TEST_F(MainWindowReportsTest, TheReportsCommandOpensTheWindowModallyForEveryone) {
    TForm1 form;
    form.setDataModule(dm.get());
    TConfig& config = form.Config();
    config.Security = true;
    config.AdminLoggedIn = false;
    config.ReportsPath = dataFolder();
    form.UpdateSecurityControls();
    QAction* command = form.action("btnReports");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled()) << "open to everyone";

    QString title;
    bool modal = false;
    int roots = -1;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TfrmReports*>(QApplication::activeModalWidget());
        if (!window) return;
        title = window->windowTitle();
        modal = window->isModal();
        roots = window->tvReports->topLevelItemCount();
        EXPECT_FALSE(window->btnNewReport->isEnabled());
        window->reject();
    });
    command->trigger();
    EXPECT_EQ(title, "Event Reporting");
    EXPECT_TRUE(modal);
    EXPECT_EQ(roots, 1);
    EXPECT_TRUE(form.findChildren<TfrmReports*>().isEmpty()) << "released when it closes";
    form.setDataModule(nullptr);
}

}  // namespace
