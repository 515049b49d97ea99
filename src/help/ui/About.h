#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's name, its version and build in the locale's number format, and the
// maker's web address, which opens in the browser when clicked.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QFont& font, QWidget* owner);

    QLabel* ProgramIcon;
    QLabel* lblCompany;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* lblBuild;
    QLabel* lblWebAddress;
    QPushButton* OKButton;

    void lblWebAddressClick();

protected:
    void showEvent(QShowEvent* event) override;
};
