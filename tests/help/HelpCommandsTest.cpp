/*
 * Tests the help menu's commands. These are the tip list and its wrapping, the Tip of the Day
 * window, the startup and menu paths that save the user's tip settings, the About box, the
 * feedback mail and the commands that hand off to help or the web. The fixture puts a user INI
 * file in the fake home that ScopedServices provides. It scripts prompts through ScopedPrompts and
 * fails any test that leaves unexpected messages. Modal windows are driven by a zero-delay timer
 * that fires once the dialog's event loop runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>

#include "FakeDesktopTools.h"
#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "help/AboutTexts.h"
#include "help/Feedback.h"
#include "help/Tips.h"
#include "help/ui/About.h"
#include "help/ui/HelpCommands.h"
#include "help/ui/TipOfTheDay.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "updates/Maker.h"
#include "updates/Version.h"
#include "util/Help.h"

namespace {
// Sets a default locale for its lifetime, then puts back the one that was in force before.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    // Default-constructed before the constructor body runs, so it holds the previous default
    // locale.
    QLocale m_previous;
};

// Runs `act` on the tip window once it is up, modal.
void whenTipWindowShows(const std::function<void(TTipOfTheDayForm&)>& act) {
    // A zero-delay timer fires only once the modal dialog's event loop is running, so the window
    // can be found and driven. If no tip window is up, the test fails instead of hanging.
    QTimer::singleShot(0, [act] {
        auto* form = qobject_cast<TTipOfTheDayForm*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "the tip window is not showing";
            return;
        }
        act(*form);
    });
}

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

class HelpCommandsTest : public ::testing::Test {
protected:
    // The folder must exist before anything can write the user INI file into it.
    void SetUp() override {
        QDir().mkpath(services.root() + "/home/Documents/Quorvane");
        config.UserIniFile = services.root() + "/home/Documents/Quorvane/Presenzo.ini";
    }
    void TearDown() override {
        // Any message shown that a test did not consume fails that test.
        EXPECT_EQ(scripted->messageCount(), 0) << scripted->messages().join('\n').toStdString();
    }
    QString userSetting(const QString& key) const {
        return IniFile(config.UserIniFile).readString("Defaults", key, "<none>");
    }

    ScopedServices services;
    ScopedPrompts scripted;
    TConfig config;
    TTipOfTheDayDlg tips;
};
}  // namespace

TEST(TipsTest, FifteenTipsAfterAnEntryThatIsNone) {
    const QStringList& t = TipTexts();
    // Entry 0 is not a tip, so the 15 real tips are at 1 to 15.
    ASSERT_EQ(t.size(), 16);
    EXPECT_EQ(t[0], "True");
    EXPECT_EQ(t[1], "Use the Data Manager to add employee names to the program.");
    EXPECT_EQ(t[15], "Data can be exported and imported in the Data Manager.");
    // Starts outside 1 to 15, such as 0, 16, 400 or -3, fall back to 1, while valid starts stay as
    // they are.
    const struct { int start, first; } starts[] = {{0, 1}, {1, 1}, {7, 7}, {15, 15}, {16, 1}, {400, 1}, {-3, 1}};
    for (const auto& s : starts) EXPECT_EQ(FirstTip(s.start, 16), s.first) << s.start;
    // Navigation wraps around and skips entry 0: next after 15 is 1, and previous before 1 is 15.
    EXPECT_EQ(NextTip(15, 16), 1);
    EXPECT_EQ(NextTip(3, 16), 4);
    EXPECT_EQ(PreviousTip(1, 16), 15);
    EXPECT_EQ(PreviousTip(9, 16), 8);
}

TEST_F(HelpCommandsTest, TheTipWindowWrapsBothWaysAndOkStartsTheNextShowingOnANewTip) {
    TTipOfTheDayForm form(TipTexts(), 15, true, nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Tip of the Day");
    EXPECT_EQ(form.lblDidYouKnow->text(), "Did you know...");
    EXPECT_EQ(form.lblTip->text(), TipTexts()[15]);
    EXPECT_TRUE(form.chkShowTips->isChecked());
    EXPECT_EQ(form.chkShowTips->text(), "Show Tips at Startup");
    EXPECT_EQ(form.btnNext->text(), "&Next Tip");
    EXPECT_EQ(form.btnPrevious->text(), "&Previous Tip");
    // Next from 15 wraps to 1, previous goes back to 15, then to 14.
    click(form.btnNext);
    EXPECT_EQ(form.lblTip->text(), TipTexts()[1]);
    click(form.btnPrevious);
    EXPECT_EQ(form.lblTip->text(), TipTexts()[15]);
    click(form.btnPrevious);
    EXPECT_EQ(form.lblTip->text(), TipTexts()[14]);
    click(form.btnOK);
    // The tip shown was 14, so OK leaves currentTip at 15, the tip after it, ready for the next
    // showing.
    EXPECT_EQ(form.currentTip(), 15);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(HelpCommandsTest, StartingTipsOutOfRangeShowTheFirst) {
    for (int start : {0, 16, 99}) {
        TTipOfTheDayForm form(TipTexts(), start, false, nullptr);
        EXPECT_EQ(form.lblTip->text(), TipTexts()[1]) << start;
    }
}

TEST_F(HelpCommandsTest, OkOnTheLastTipStoresTheFirstAsTheNextStart) {
    config.ShowTips = true;
    config.StartingTip = 15;
    // OK on tip 15 wraps the next start to 1, and both settings reach the user file.
    whenTipWindowShows([](TTipOfTheDayForm& form) {
        EXPECT_EQ(form.lblTip->text(), TipTexts()[15]);
        click(form.btnOK);
    });
    ShowTipsAtStartup(nullptr, config, tips);
    EXPECT_EQ(config.StartingTip, 1);
    EXPECT_EQ(userSetting("StartingTip"), "1");
    EXPECT_EQ(userSetting("ShowTips"), "1");
}

TEST_F(HelpCommandsTest, EscapeAnswersLikeOk) {
    config.StartingTip = 4;
    // Escape advances the start from 4 to 5 just as OK would.
    whenTipWindowShows([](TTipOfTheDayForm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    TipOfTheDay(nullptr, config, tips);
    EXPECT_EQ(config.StartingTip, 5);
}

TEST_F(HelpCommandsTest, UntickingShowTipsIsSavedAndTheWindowStaysAwayNextTime) {
    config.ShowTips = true;
    config.StartingTip = 3;
    // Unticking and then OK saves "0" and still advances the start from 3 to 4.
    whenTipWindowShows([](TTipOfTheDayForm& form) {
        click(form.chkShowTips);
        click(form.btnOK);
    });
    ShowTipsAtStartup(nullptr, config, tips);
    EXPECT_FALSE(config.ShowTips);
    EXPECT_EQ(userSetting("ShowTips"), "0");
    EXPECT_EQ(userSetting("StartingTip"), "4");

    // The next start reads the user file and shows nothing.
    TConfig next;
    next.UserIniFile = config.UserIniFile;
    next.LoadUserOptions();
    EXPECT_FALSE(next.ShowTips);
    bool shown = false;
    // The timer would close any modal window. ProcessEvents lets it fire after ShowTipsAtStartup
    // has returned without showing anything.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    ShowTipsAtStartup(nullptr, next, tips);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(HelpCommandsTest, TheMenuShowsTipsEvenWhenSwitchedOffAndSavesTheUserChoice) {
    config.ShowTips = false;
    config.StartingTip = 9;
    // The menu command shows the window even with ShowTips off, and the checkbox reflects that
    // setting. Ticking it, then Next from 9 to 10, then OK gives a saved start of 11.
    whenTipWindowShows([](TTipOfTheDayForm& form) {
        EXPECT_FALSE(form.chkShowTips->isChecked());
        EXPECT_EQ(form.lblTip->text(), TipTexts()[9]);
        click(form.chkShowTips);
        click(form.btnNext);
        click(form.btnOK);
    });
    TipOfTheDay(nullptr, config, tips);
    EXPECT_TRUE(config.ShowTips);
    EXPECT_EQ(config.StartingTip, 11);
    EXPECT_EQ(userSetting("ShowTips"), "1");
    EXPECT_EQ(userSetting("StartingTip"), "11");
}

// One version number, the one the build gives the package, whatever the locale.
TEST_F(HelpCommandsTest, TheAboutBoxShowsTheBuildsVersion) {
    // A German locale checks that the version text is not formatted with the locale's separators.
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    config.Font = QFont("DejaVu Serif", 11);
    TAboutBox box(config.Font, nullptr);
    EXPECT_EQ(box.windowTitle(), "About Quorvane Presenzo");
    EXPECT_EQ(box.lblCompany->text(), "Quorvane®");
    EXPECT_EQ(box.ProductName->text(), "Presenzo");
    EXPECT_EQ(box.Version->text(), "Version " PRESENZO_VERSION);
    EXPECT_EQ(box.lblBuild->text(), "Build " PRESENZO_VERSION);
    EXPECT_EQ(box.OKButton->text(), "OK");
    EXPECT_EQ(box.font().family(), "DejaVu Serif");
    EXPECT_TRUE(box.lblWebAddress->text().contains(MakerWebCaption));
    // Activating the link opens the address through the launcher with no confirmation prompt.
    emit box.lblWebAddress->linkActivated(MakerWebAddress);
    EXPECT_EQ(services.launcher().opened, QStringList{MakerWebAddress});
    EXPECT_EQ(scripted->messageCount(), 0);  // opened without asking

    // Destroyed in reverse order, so German comes back first and then the locale from before the
    // test.
    ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(VersionLabelText(), "Version 4.0.0");
    EXPECT_EQ(BuildLabelText(), "Build 4.0.0");
}

TEST_F(HelpCommandsTest, FeedbackArrivesAsTyped) {
    // The message uses characters that carry meaning in a URL: &, #, ?, % and +, plus a line
    // break.
    const QString message = "Fish & chips #3? 100% yes\nSecond line + more";
    scripted->inputAnswers.enqueue(message);
    EmailFeedback(nullptr);
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown[0].caption, "Enter Message");
    EXPECT_EQ(scripted->shown[0].text, "What is the query or comment you would like to send?");
    ASSERT_EQ(services.launcher().opened.size(), 1);
    const QString address = services.launcher().opened[0];
    // Every reserved character is percent-encoded, and the line break becomes %0D%0A.
    EXPECT_EQ(address,
              "mailto:support@quorvane.com?subject=Presenzo%20Feedback&Body=Fish%20%26%20chips%20%233%3F%20100%25%20yes"
              "%0D%0ASecond%20line%20%2B%20more");
    // Read back the way a mail program reads it.
    const QUrl url(address);
    EXPECT_EQ(url.scheme(), "mailto");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Presenzo Feedback");
    QString expectedBody = message;
    // Decoding gives the text back with LF turned into CRLF.
    expectedBody.replace("\n", "\r\n");
    EXPECT_EQ(query.queryItemValue("Body", QUrl::FullyDecoded), expectedBody);
}

TEST_F(HelpCommandsTest, FeedbackThatNoMailProgramTookIsSaid) {
    ScopedFakeDesktopTools tools;
    // The fake opener is set up with 3, which leads to the warning, and later with 0, which the
    // test treats as a mail program taking the message.
    tools.tool("xdg-open", 3);
    scripted->inputAnswers.enqueue("Hello");
    scripted->expectMessages(1);
    EmailFeedback(nullptr);
    EXPECT_TRUE(
        tools.calls("xdg-open").startsWith("mailto:support@quorvane.com?subject=Presenzo%20Feedback&Body=Hello"))
        << tools.calls("xdg-open").toStdString();
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->messages().last(), "Warning|" + FeedbackNotSentText());
    EXPECT_TRUE(FeedbackNotSentText().contains("support@quorvane.com"));

    tools.tool("xdg-open", 0);
    scripted->shown.clear();
    scripted->inputAnswers.enqueue("Hello again");
    EmailFeedback(nullptr);
    EXPECT_EQ(scripted->messageCount(), 0) << "a mail program took it";
}

TEST_F(HelpCommandsTest, FeedbackWithoutAMessageOpensNothing) {
    // An empty answer and a cancelled prompt, returned as a null string, both open nothing and
    // show no message.
    scripted->inputAnswers.enqueue("");
    EmailFeedback(nullptr);
    scripted->inputAnswers.enqueue(QString());  // cancelled
    EmailFeedback(nullptr);
    EXPECT_TRUE(services.launcher().opened.isEmpty());
    EXPECT_EQ(scripted->messageCount(), 0);
}

namespace {
// A separate recorder from the help book tests that logs calls as text, so that the search query
// is visible.
class RecordingHelp : public HelpService {
public:
    explicit RecordingHelp(QStringList* c) : calls(c) {}
    void showTopic(int topic) override { calls->append("topic " + QString::number(topic)); }
    void showSearch(const QString& query) override { calls->append("search '" + query + "'"); }
    QStringList* calls;
};
}  // namespace

TEST_F(HelpCommandsTest, HelpMenuCommandsReachTheHelpAndTheWeb) {
    QStringList calls;
    setHelpService(std::make_unique<RecordingHelp>(&calls));
    // KeywordSearch opens the search with an empty query, and CommonQuestions opens topic 300.
    KeywordSearch();
    CommonQuestions();
    setHelpService(nullptr);
    EXPECT_EQ(calls, (QStringList{"search ''", "topic 300"}));
    // The web commands go to the desktop launcher, not to the help service, which has already been
    // cleared.
    PresenzoOnTheWeb();
    GettingStartedVideo();
    EXPECT_EQ(services.launcher().opened, (QStringList{ProductPageAddress, VideoPageAddress}));
    EXPECT_EQ(scripted->messageCount(), 0);
}
