#pragma once

class QWidget;
class TConfig;
class TTipOfTheDayDlg;

// What the Help menu's commands do, for the main window's handlers.

// "&Keyword Search": the help window's search page with an empty query.
void KeywordSearch();
// "Common &Questions".
void CommonQuestions();
// "Presenzo On The &Web " and the (hidden) getting-started video.
void PresenzoOnTheWeb();
void GettingStartedVideo();
// "&E-mail Feedback": asks for the message and opens it as a mail to the maker; says so when no
// mail program took it.
void EmailFeedback(QWidget* owner);
// "&About".
void ShowAboutBox(QWidget* owner, const TConfig& config);

// The tip window at start-up, when the user has not switched it off; the user's choice and the
// next tip are saved with the user settings.
void ShowTipsAtStartup(QWidget* owner, TConfig& config, TTipOfTheDayDlg& tips);
// "&Tip of the Day": the tip window whatever the start-up switch says; saved the same way.
void TipOfTheDay(QWidget* owner, TConfig& config, TTipOfTheDayDlg& tips);
