#pragma once

#include <QObject>
#include <functional>

class QAction;
class QWidget;
class TConfig;
class TDM;

// The log-in/log-out command (btnLogin) and the change-password command of the main window.
// What the rest of the window does around them comes in as hooks, so that this folder knows
// nothing of the main window or the message windows.
class SessionCommands : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> RefreshControls;         // lay out and reload the board
        std::function<void()> UpdateSecurityControls;  // enable the commands the state allows
        std::function<void()> ShowMessages;            // open the message list
        std::function<void(int)> ShowHelp;             // open a help topic
    };

    // `window` owns the dialogs and takes the title; `btnLogin` shows what a click will do.
    SessionCommands(TConfig& config, std::function<TDM*()> dataModule, QWidget* window, QAction* btnLogin, Hooks hooks);

    // Logs in when the command reads "&Login", else logs out. A log-in that ends without anybody
    // logged in (Cancel, no administrator) closes the window, which ends the program.
    void Login1Click();
    void btnChangePasswordClick();

    // The command's caption, hint and picture for logging in (true) or out (false).
    static void ShowLoginCommand(QAction* btnLogin, bool logIn);

private:
    void logOut();
    void logIn();

    TConfig& m_config;
    std::function<TDM*()> m_dataModule;
    QWidget* m_window;
    QAction* m_btnLogin;
    Hooks m_hooks;
};
