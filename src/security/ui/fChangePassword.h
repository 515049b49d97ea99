#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TConfig;
class TDM;

// The change-password dialog of the logged-in employee: the old password and the new one twice.
// OK stores the new password when the old one matches and closes; every refusal is answered here
// and the dialog stays open.
class TfrmChangePassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 280;

    TfrmChangePassword(TConfig& config, TDM& dm, QWidget* owner);

    QLabel* lblOldPassword;
    QLineEdit* edtOldPassword;
    QLabel* lblNewPassword;
    QLineEdit* edtNewPassword;
    QLabel* lblNewPassword2;
    QLineEdit* edtNewPassword2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    // Font, translation, foreground.
    void FormShow();
    void OKBtnClick();

signals:
    // "&Help" asks for the dialog's help topic.
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* passwordBox(const char* name);
    void centreOnOwner();

    TConfig& m_config;
    TDM& m_dm;
};
