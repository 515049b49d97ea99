#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TConfig;
class TDM;

// The log-in dialog: an employee name (chosen from the list or typed) and a password. OK with a
// matching password logs the employee in (the settings' log-in state, LastLogin saved) and closes
// with Accepted; a wrong password or an unknown name is answered here and the dialog stays open.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(TConfig& config, TDM& dm, QWidget* owner);

    QLabel* lblUserID;
    QComboBox* LoginId;
    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Font, foreground, empty password, the name list with the last log-in selected.
    void FormShow();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();
    void showSettingsNotices();

    TConfig& m_config;
    TDM& m_dm;
};
