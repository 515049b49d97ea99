#pragma once

#include <QDialog>

#include "messages/MessageStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TConfig;
class TDM;

// One message: written and sent by the logged-in employee to one employee or to "All" (Send
// true), or shown to its recipient, with nothing editable (Send false).
class TfrmMessage : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 290;
    static constexpr const char* AllRecipients = "All";

    // Translates the window, takes the configured font and fills the recipients.
    TfrmMessage(TConfig& config, TDM& dm, QWidget* owner);

    bool Send = false;
    bool Quiet = false;
    QString FromID;

    QLabel* lblFrom;
    QLineEdit* edtFrom;
    QLabel* lblEmployee;
    QComboBox* cboEmployee;
    QLabel* lblSubject;
    QLineEdit* edtSubject;
    QPlainTextEdit* Memo1;
    QPushButton* btnSend;
    QStatusBar* StatusBar1;

    // Arranges the window for its mode; runs each time the window is shown.
    void Initialize();
    // Shows a received message: its recipient, sender, subject and text.
    void ShowReceived(const ReceivedMessage& message);
    void btnSendClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillRecipients();
    void refillRecipients();
    QString goneText(const EmployeeGoneError& error) const;
    // The ids the message goes to; empty when no recipient is chosen.
    QList<qint64> recipientIds() const;

    TConfig& m_config;
    TDM& m_dm;
};
