#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the first administrator of a new database: a name and a password typed twice. A new
// office starts with this account instead of a built-in password.
class NewDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewDatabaseDialog(QWidget* parent = nullptr);

    QString administratorName() const;
    QString password() const;

    QLineEdit* edtName;
    QLineEdit* edtPassword;
    QLineEdit* edtConfirm;
    QLabel* lblProblem;
    QDialogButtonBox* buttons;

private:
    void updateState();
};
