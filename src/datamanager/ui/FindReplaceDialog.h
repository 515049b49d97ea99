#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless find dialog ("FindDialog1") and replace dialog ("ReplaceDialog1") of the data
// manager: the text to find, the replacement (replace dialog only), the direction, match case and
// whole word (offered, without effect).
class TFindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    TFindReplaceDialog(bool Replace, QWidget* Parent);

    QString FindText() const;
    QString ReplaceText() const;
    bool SearchDown() const;
    bool MatchCase() const;
    void SetFindText(const QString& Text);

    QLineEdit* edtFind;
    QLineEdit* edtReplace = nullptr;
    QRadioButton* rbUp;
    QRadioButton* rbDown;
    QCheckBox* chkMatchCase;
    QCheckBox* chkWholeWord;
    QPushButton* btnFindNext;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnCancel;

signals:
    void FindNext();
    void ReplaceOne();
    void ReplaceAll();
};
