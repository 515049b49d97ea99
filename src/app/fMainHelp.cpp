/*
 * Builds the Help drop-down menu and connects the Options and Help ribbon commands to handlers,
 * most of which pass straight to free functions in the help, update and settings modules.
 * connectOptionsAndHelp creates the tip-of-the-day dialog before the menu, and the handlers that
 * show tips depend on that dialog. The Options dialog reconnects to the database through a
 * callback, and once the dialog is accepted the security settings and all controls are applied
 * again. Startup tips wait until no modal window is open.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "app/fMain.h"
#include "data/Backup.h"
#include "data/fDM.h"
#include "help/ui/HelpCommands.h"
#include "help/ui/TipOfTheDay.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"
#include "updates/ui/UpdateCommands.h"
#include "util/Help.h"
#include "widgets/Ribbon.h"

namespace {
// Each command gets an object name as well as its caption, so it can be found by name later.
QAction* menuCommand(QMenu* menu, const char* name, const QString& caption) {
    QAction* command = menu->addAction(caption);
    command->setObjectName(QString::fromLatin1(name));
    return command;
}
}  // namespace

// The Help button drops down the help commands; F1 (its shortcut) opens the help of the part of
// the window that has the focus.
void TForm1::buildHelpMenu() {
    HelpMenu = new QMenu(this);
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    connect(menuCommand(HelpMenu, "KeywordSearch1", tr("&Keyword Search")), &QAction::triggered, this,
            &TForm1::KeywordSearch1Click);
    connect(menuCommand(HelpMenu, "CommonQuestions1", tr("Common &Questions")), &QAction::triggered, this,
            &TForm1::CommonQuestions1Click);
    connect(menuCommand(HelpMenu, "TipOfTheDay1", tr("&Tip of the Day")), &QAction::triggered, this,
            &TForm1::TipOfTheDay1Click);
    // Separators are named as well, like the commands around them.
    HelpMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    QAction* video = menuCommand(HelpMenu, "Gettingstartedvideo1", tr("Getting &started video"));
    // The video command is created and connected but hidden, so it cannot be chosen until
    // something makes it visible.
    video->setVisible(false);
    connect(video, &QAction::triggered, this, &TForm1::Gettingstartedvideo1Click);
    connect(menuCommand(HelpMenu, "PresenzoOnTheWeb1", tr("Presenzo On The &Web ")), &QAction::triggered, this,
            &TForm1::PresenzoOnTheWeb1Click);
    connect(menuCommand(HelpMenu, "EmailFeedback1", tr("&E-mail Feedback")), &QAction::triggered, this,
            &TForm1::EmailFeedback1Click);
    connect(menuCommand(HelpMenu, "CheckforNewVersion1", tr("Check for New &Version")), &QAction::triggered, this,
            &TForm1::CheckforNewVersion1Click);
    HelpMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    connect(menuCommand(HelpMenu, "About1", tr("&About")), &QAction::triggered, this, &TForm1::About1Click);

    QAction* help = action(QStringLiteral("btnHelp"));
    help->setMenu(HelpMenu);
    // HelpTopicFor maps whichever widget has the focus when the action fires to a help topic.
    connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(HelpTopicFor(focusWidget())); });
    // With InstantPopup, a click on the button opens the menu instead of triggering the action.
    // The lookup is skipped if the ribbon has no such button.
    if (auto* button = ribbon->findChild<QToolButton*>(QStringLiteral("btnHelp")))
        button->setPopupMode(QToolButton::InstantPopup);
}

void TForm1::connectOptionsAndHelp() {
    // One dialog is created and shared by the menu command and the startup tips.
    TipOfTheDayDlg1 = new TTipOfTheDayDlg(this);
    buildHelpMenu();
    connect(action(QStringLiteral("btnOptions")), &QAction::triggered, this, &TForm1::btnOptionsClick);
    setCommandAvailable(QStringLiteral("btnHelp"));
    setCommandAvailable(QStringLiteral("btnOptions"));
}

void TForm1::btnOptionsClick() {
    // Rights are read again first; if the command is refused or the database is busy, nothing
    // opens.
    if (!CommandAllowedNow(QStringLiteral("btnOptions"))) return;
    // The first callback reconnects with the new settings and shows any failure in the bar. The
    // last one copies a database for the dialog.
    TfrmConfig dialog(
        *m_config,
        [this] {
            if (TDM* dm = dataModule(); dm && !dm->ConnectToDB()) showConnectionFailure();
        },
        this, [](const QString& from, const QString& to) { CopyDatabaseInOneRead(from, to); });
    // Another workstation may switch security on, or change this user's level, while it is open.
    dialog.setRightsCheck([this] { return CommandAllowedNow(QStringLiteral("btnOptions")); });
    // Cancelling the dialog leaves security and controls as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    // Security is applied before RefreshControls reloads the finder and the board.
    ApplySecuritySetting();
    RefreshControls();
}

void TForm1::KeywordSearch1Click() { KeywordSearch(); }

void TForm1::CommonQuestions1Click() { CommonQuestions(); }

void TForm1::TipOfTheDay1Click() { TipOfTheDay(this, *m_config, *TipOfTheDayDlg1); }

void TForm1::Gettingstartedvideo1Click() { GettingStartedVideo(); }

void TForm1::PresenzoOnTheWeb1Click() { PresenzoOnTheWeb(); }

void TForm1::EmailFeedback1Click() { EmailFeedback(this); }

void TForm1::CheckforNewVersion1Click() { CheckForUpdate(this, *m_config); }

void TForm1::About1Click() { ShowAboutBox(this, *m_config); }

void TForm1::ShowTipsAtStartup() {
    // While any modal window is up, the check repeats every 200 ms until none is, so the tips
    // never open under another dialog.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, this, &TForm1::ShowTipsAtStartup);
        return;
    }
    ::ShowTipsAtStartup(this, *m_config, *TipOfTheDayDlg1);
}
