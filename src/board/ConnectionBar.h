#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// The bar above the board that says why the database could not be opened and offers the ways out:
// choosing another data folder or creating a new database.
class ConnectionBar : public QFrame {
    Q_OBJECT
public:
    explicit ConnectionBar(QWidget* parent = nullptr);

    void showText(const QString& text);
    QString text() const;

    QLabel* lblConnectionError;
    QPushButton* btnChooseDataFolder;
    QPushButton* btnCreateDatabase;
};
