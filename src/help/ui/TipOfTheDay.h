#pragma once

#include <QDialog>
#include <QObject>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// The tip window: one tip at a time, with the next and previous tips and the start-up switch.
class TTipOfTheDayForm : public QDialog {
    Q_OBJECT
public:
    TTipOfTheDayForm(const QStringList& tips, int startingTip, bool showAtStartup, QWidget* owner);

    QLabel* imgBulb;
    QLabel* lblDidYouKnow;
    QLabel* lblTip;
    QCheckBox* chkShowTips;
    QPushButton* btnOK;
    QPushButton* btnPrevious;
    QPushButton* btnNext;

    int currentTip() const { return m_current; }

    void btnOKClick();
    void btnNextClick();
    void btnPreviousClick();

protected:
    void reject() override;  // Esc answers like OK

private:
    void showTip();

    QStringList m_tips;
    int m_current;
};

// The tip component of the main window: the tips, the tip to start on and the start-up flag.
class TTipOfTheDayDlg : public QObject {
    Q_OBJECT
public:
    explicit TTipOfTheDayDlg(QObject* parent = nullptr);

    QStringList Tips;
    int StartingTip = 0;
    bool ShowAtStartup = false;

    // Shows the tip window modally over owner; afterwards the flag and the tip to start on next
    // are the window's.
    void Execute(QWidget* owner);
};
