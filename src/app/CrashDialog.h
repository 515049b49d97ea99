#pragma once

#include <QDialog>

class QPlainTextEdit;

// Shows an error that no handler caught, with a button that copies its text for a bug report.
class CrashDialog : public QDialog {
    Q_OBJECT
public:
    explicit CrashDialog(const QString& errorText, QWidget* parent = nullptr);

    QString errorText() const;

private:
    void btnCopyClick();

    QPlainTextEdit* m_text;
};
