/*
 * Drives the log-in dialog with real key and mouse events over a database holding Dora at level 2
 * and Ada at level 3. The dialog lists employees in an editable combo box whose item data is the
 * employee id. On success it fills LoginID, LoginName, SecurityLevel, AdminLoggedIn and LastLogin
 * in the config, and also stores LastLogin in the user settings file. Refusals arrive as scripted
 * "caption|text" messages, and the dialog stays open after each one.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "SecurityFixture.h"
#include "security/SecurityState.h"
#include "security/ui/fLogin.h"

namespace {
class LoginDialogTest : public SecurityTest {
protected:
    qint64 dora = 0, ada = 0;
    std::unique_ptr<TfrmLogin> dialog;

    void SetUp() override {
        SecurityTest::SetUp();
        config->Security = true;
        // Applying the security setting clears AdministratorLoggedIn, so any administrator rights
        // must come from the log-in itself.
        FollowSecuritySetting(*config);
        dora = addEmployee("Dora", "dora-pw", 2);
        ada = addEmployee("Ada", "ada-pw", 3);
    }

    void TearDown() override {
        dialog.reset();
        SecurityTest::TearDown();
    }

    void open() {
        dialog = std::make_unique<TfrmLogin>(*config, *dm, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void logInWith(const QString& name, const QString& password) {
        // Selecting the combo's text first makes the typed name replace whatever name is shown.
        dialog->LoginId->lineEdit()->selectAll();
        QTest::keyClicks(dialog->LoginId->lineEdit(), name);
        dialog->edtPassword->clear();
        QTest::keyClicks(dialog->edtPassword, password);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    }

    QStringList names() const {
        QStringList list;
        for (int i = 0; i < dialog->LoginId->count(); ++i) list << dialog->LoginId->itemText(i);
        return list;
    }
};
}  // namespace

TEST_F(LoginDialogTest, ShowsItsControlsAndEveryEmployeeWithTheSpecialRows) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "Login Dialog");
    EXPECT_EQ(dialog->lblUserID->text(), "Enter userID:");
    EXPECT_EQ(dialog->lblPassword->text(), "Enter password:");
    EXPECT_EQ(dialog->OKBtn->text(), "&OK");
    EXPECT_TRUE(dialog->OKBtn->isDefault());
    EXPECT_EQ(dialog->CancelBtn->text(), "Cancel");
    EXPECT_EQ(dialog->edtPassword->echoMode(), QLineEdit::Password);
    // The limit allows long pass phrases.
    EXPECT_GE(dialog->edtPassword->maxLength(), 1000);
    const QStringList list = names();
    EXPECT_TRUE(list.contains("Administrator"));
    EXPECT_TRUE(list.contains("Manager"));
    EXPECT_TRUE(list.contains("Dora"));
    EXPECT_TRUE(list.contains("Ada"));
    // Item data is the employee id, which the dialog's log-in uses.
    EXPECT_EQ(dialog->LoginId->itemData(list.indexOf("Dora")).toLongLong(), dora);
    EXPECT_EQ(dialog->LoginId->currentIndex(), -1);  // no last log-in yet
}

TEST_F(LoginDialogTest, OpensWithTheLastLogInOfThisWorkstationSelected) {
    config->LastLogin = "Dora";
    open();
    EXPECT_EQ(dialog->LoginId->currentText(), "Dora");
    EXPECT_EQ(dialog->focusWidget(), dialog->edtPassword);
}

TEST_F(LoginDialogTest, AWrongPasswordIsAnsweredAndTheDialogStaysOpen) {
    open();
    scripted->expectMessages(1);
    logInWith("Dora", "guess");
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|Password incorrect."}));
    EXPECT_TRUE(dialog->isVisible());
    // A refused attempt leaves the result at Rejected while the dialog stays open. The password
    // box is cleared and gets focus again.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->edtPassword->text().isEmpty());
    EXPECT_EQ(dialog->focusWidget(), dialog->edtPassword);
    EXPECT_FALSE(IsLoggedIn(*config));
}

TEST_F(LoginDialogTest, AnUnknownNameIsAnsweredAndTheDialogStaysOpen) {
    open();
    scripted->expectMessages(1);
    logInWith("Zelda", "dora-pw");
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|Invalid LoginID."}));
    EXPECT_TRUE(dialog->isVisible());
    // Focus may land on the combo box or on its line edit, so either counts.
    EXPECT_TRUE(dialog->focusWidget() == dialog->LoginId || dialog->focusWidget() == dialog->LoginId->lineEdit());
    EXPECT_FALSE(IsLoggedIn(*config));
}

TEST_F(LoginDialogTest, TheRightPasswordLogsInAndRemembersTheName) {
    open();
    logInWith("Dora", "dora-pw");
    EXPECT_TRUE(scripted->messages().isEmpty()) << scripted->messages().join(", ").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The id is stored as decimal text. Level 2 maps to slManager, which is not the administrator.
    EXPECT_EQ(config->LoginID, QString::number(dora));
    EXPECT_EQ(config->LoginName, "Dora");
    EXPECT_EQ(config->SecurityLevel, slManager);
    EXPECT_FALSE(config->AdminLoggedIn);
    EXPECT_EQ(config->LastLogin, "Dora");
    // The name is kept both in the config and in the user settings file.
    EXPECT_EQ(storedLastLogin(), "Dora");
}

TEST_F(LoginDialogTest, ANameTypedInOtherLettersLogsInWithTheEmployeesId) {
    open();
    // Clearing the selection means the name comes only from the lowercase text typed here.
    dialog->LoginId->setCurrentIndex(-1);
    logInWith("ada", "ada-pw");
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(config->LoginID, QString::number(ada));
    EXPECT_EQ(config->LoginName, "Ada");
    // Level 3 logs in as administrator, and the stored name takes its case from the database
    // ("Ada"), not from the typed text.
    EXPECT_TRUE(config->AdminLoggedIn);
}

TEST_F(LoginDialogTest, CancelAndEscapeLogNobodyIn) {
    open();
    QTest::keyClicks(dialog->edtPassword, "dora-pw");
    QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());

    open();
    // Escape closes the dialog even when focus is in the password box.
    QTest::keyClick(dialog->edtPassword, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(IsLoggedIn(*config));
}

TEST_F(LoginDialogTest, ALevelOutsideTheRangeIsShownAndChangesNothing) {
    addEmployee("Odd", "pw", 7);
    open();
    scripted->expectMessages(1);
    logInWith("Odd", "pw");
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|security_level value out of SecurityLevels range"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(IsLoggedIn(*config));
    // The level is refused before anything is stored, so the config keeps slNone.
    EXPECT_EQ(config->SecurityLevel, slNone);
}

TEST_F(LoginDialogTest, EnterInThePasswordBoxPressesOK) {
    open();
    dialog->LoginId->setCurrentIndex(dialog->LoginId->findText("Ada"));
    QTest::keyClicks(dialog->edtPassword, "ada-pw");
    // Return in the password box acts as the default OK button.
    QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(config->LoginID, QString::number(ada));
}
