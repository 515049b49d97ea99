/*
 * Drives the change-password dialog through real key and mouse events, with security switched on
 * and Dora logged in at level 1. A scripted message box records each message as "caption|text".
 * Each test reads those records, along with the dialog's visibility, result and focus. It then
 * checks through passwordWorks which password the database accepts afterwards. Further tests cover
 * the help signal and the language file, which is read each time the dialog is shown.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "SecurityFixture.h"
#include "security/SecurityState.h"
#include "security/ui/fChangePassword.h"

namespace {
// Every test starts with Dora logged in under the password "old-pw". The dialog is created only
// when a test calls open(), so a test can change the log-in or language settings first.
class ChangePasswordTest : public SecurityTest {
protected:
    qint64 dora = 0;
    std::unique_ptr<TfrmChangePassword> dialog;

    void SetUp() override {
        SecurityTest::SetUp();
        config->Security = true;
        dora = addEmployee("Dora", "old-pw", 1);
        LogIn(*config, dora, "Dora", slUser);
    }

    void TearDown() override {
        // The dialog was built over *config and *dm, so it is destroyed before the base fixture
        // tears them down.
        dialog.reset();
        SecurityTest::TearDown();
    }

    void open() {
        dialog = std::make_unique<TfrmChangePassword>(*config, *dm, nullptr);
        dialog->show();
        // Waiting for exposure makes sure the simulated key clicks that follow reach a shown
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void enter(const QString& oldPassword, const QString& newPassword, const QString& repeated) {
        // A refusal leaves the dialog open with its earlier text still in the boxes. Clearing all
        // three stops one loop round's input from running on into the next.
        for (QLineEdit* box : {dialog->edtOldPassword, dialog->edtNewPassword, dialog->edtNewPassword2}) box->clear();
        QTest::keyClicks(dialog->edtOldPassword, oldPassword);
        QTest::keyClicks(dialog->edtNewPassword, newPassword);
        QTest::keyClicks(dialog->edtNewPassword2, repeated);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    }
};
}  // namespace

TEST_F(ChangePasswordTest, ShowsItsControls) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "Change Password");
    EXPECT_EQ(dialog->lblOldPassword->text(), "Enter old password:");
    EXPECT_EQ(dialog->lblNewPassword->text(), "Enter new password:");
    EXPECT_EQ(dialog->lblNewPassword2->text(), "Re-enter new password:");
    EXPECT_EQ(dialog->OKBtn->text(), "&OK");
    EXPECT_TRUE(dialog->OKBtn->isDefault());
    EXPECT_EQ(dialog->CancelBtn->text(), "Cancel");
    EXPECT_EQ(dialog->HelpBtn->text(), "&Help");
    for (QLineEdit* box : {dialog->edtOldPassword, dialog->edtNewPassword, dialog->edtNewPassword2})
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
}

TEST_F(ChangePasswordTest, EveryRefusalIsAnsweredAndChangesNothing) {
    const struct {
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        const char* message;
    } cases[] = {
        {"old-pw", "new-pw", "new-pW", "Warning|Passwords do not match."},
        {"old-pw", "", "", "Warning|Passwords cannot be blank."},
        {"old-pw", "   ", "   ", "Warning|Passwords cannot be blank."},
        {"wrong", "new-pw", "new-pw", "Warning|Invalid password."},
    };
    open();
    // All four refusals run against one open dialog, which also shows that the dialog stays usable
    // after each one.
    for (const auto& c : cases) {
        // Clearing the record means messages() holds only this round's message.
        scripted->shown.clear();
        scripted->expectMessages(1);
        enter(c.oldPassword, c.newPassword, c.repeated);
        EXPECT_EQ(scripted->messages(), QStringList({c.message})) << c.message;
        EXPECT_TRUE(dialog->isVisible()) << c.message;
        // After every kind of refusal, focus goes back to the new-password box, not the
        // old-password box.
        EXPECT_EQ(dialog->focusWidget(), dialog->edtNewPassword) << c.message;
    }
    // After all four refusals, the stored password is still the old one.
    EXPECT_TRUE(passwordWorks("Dora", "old-pw"));
    EXPECT_FALSE(passwordWorks("Dora", "new-pw"));
}

TEST_F(ChangePasswordTest, ALongPassPhraseIsStoredAndWorks) {
    const QString phrase = "correct horse battery staple, thirty-nine characters";
    open();
    scripted->expectMessages(1);
    // The old password is typed with a blank at each end and still accepted.
    enter(" old-pw ", phrase, phrase);
    // The success message also comes under the "Warning" caption; only the icon tells it apart.
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|Password changed."}));
    // Good news: the information icon under the caption users know.
    EXPECT_EQ(scripted->lastMessage()->flags & mb::IconMask, mb::MB_ICONINFORMATION);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(passwordWorks("Dora", phrase));
    EXPECT_TRUE(passwordWorks("Dora", phrase + "  "));  // the same trimming as the log-in
    EXPECT_FALSE(passwordWorks("Dora", "old-pw"));
}

// With nobody logged in, there is no row whose password could match, so even the right old
// password is refused.
TEST_F(ChangePasswordTest, NobodyLoggedInChangesNoPassword) {
    LogOut(*config);
    open();
    scripted->expectMessages(1);
    enter("old-pw", "new-pw", "new-pw");
    EXPECT_EQ(scripted->messages(), QStringList({"Warning|Invalid password."}));
    EXPECT_TRUE(passwordWorks("Dora", "old-pw"));
}

TEST_F(ChangePasswordTest, CancelChangesNothingAndHelpAsksForTopic280) {
    open();
    QSignalSpy help(dialog.get(), &TfrmChangePassword::helpRequested);
    QTest::mouseClick(dialog->HelpBtn, Qt::LeftButton);
    ASSERT_EQ(help.count(), 1);
    // The first argument of the first emission is the help topic number.
    EXPECT_EQ(help.at(0).at(0).toInt(), 280);
    // Help does not close the dialog.
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClicks(dialog->edtOldPassword, "old-pw");
    QTest::keyClicks(dialog->edtNewPassword, "new-pw");
    QTest::keyClicks(dialog->edtNewPassword2, "new-pw");
    // Cancel is pressed with valid input in all three boxes, so the unchanged password shows that
    // only OK stores anything.
    QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(passwordWorks("Dora", "old-pw"));
}

TEST_F(ChangePasswordTest, IsTranslatedEachTimeItIsShownWhenTheLanguageFileExists) {
    config->Language = "Testish";
    open();  // no file yet: the built-in texts, and no message
    EXPECT_EQ(dialog->windowTitle(), "Change Password");
    EXPECT_TRUE(scripted->messages().isEmpty());
    // Hiding and showing again is what makes the dialog read the language file, which now exists,
    // a second time.
    dialog->hide();

    QDir().mkpath(dataFolder() + "Languages");
    QFile file(dataFolder() + "Languages/Testish.lng");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the caption and the OK button are translated here. The file uses a [Translations]
    // section with keys of the form "form.control.property", written with CRLF line ends.
    file.write("[Translations]\r\nfrmChangePassword.Caption=Passwort\r\nfrmChangePassword.OKBtn.Caption=&Jawohl\r\n");
    file.close();
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Passwort");
    EXPECT_EQ(dialog->OKBtn->text(), "&Jawohl");
}

TEST_F(ChangePasswordTest, AnUnreadableLanguageFileWarnsAndTheDialogStillOpens) {
    config->Language = "Broken";
    // A directory with the language file's name makes the path unreadable as a file.
    QDir().mkpath(dataFolder() + "Languages/Broken.lng");
    scripted->expectMessages(1);
    open();
    // Exactly one warning comes while the dialog opens. The dialog still appears, with its
    // built-in texts.
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->caption, "Warning");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Change Password");
}
