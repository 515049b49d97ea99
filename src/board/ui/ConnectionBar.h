#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
struct ConnectionReport;

// The bar above the board that says why the database could not be opened, in plain words with the
// store's own text below, and offers the ways out that fit: choosing another data folder, trying
// again, creating a new database. While the start waits for a locked database it says so.
class ConnectionBar : public QFrame {
    Q_OBJECT
public:
    explicit ConnectionBar(QWidget* parent = nullptr);

    void showText(const QString& text);
    void showReport(const ConnectionReport& report);
    // The start waits for the database: the text alone, no buttons.
    void showWaiting(const QString& text);
    // A notice about the open database: the text alone, no buttons.
    void showNotice(const QString& text) { showWaiting(text); }
    QString text() const;

    QLabel* lblConnectionError;
    QLabel* lblConnectionDetail;
    QPushButton* btnChooseDataFolder;
    QPushButton* btnRetry;
    QPushButton* btnCreateDatabase;
};
