#pragma once

#include <QDialog>

class MessageListModel;
class QTableView;
class QToolBar;
class TConfig;
class TDM;

// The messages addressed to the logged-in employee, newest first. Double-click (or Enter) on a
// message shows it and marks it read.
class TfrmMessages : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 290;

    // Reads the logged-in employee's messages.
    TfrmMessages(TConfig& config, TDM& dm, QWidget* owner);

    QToolBar* DBNavigator1;
    QTableView* grdMessages;
    MessageListModel* messages;

    // Reads the list again from the database.
    void LoadMessages();
    // Shows the message of that row and marks it read.
    void grdMessagesDblClick(int row);

private:
    void buildNavigator();
    void moveTo(int row);

    TConfig& m_config;
    TDM& m_dm;
};
