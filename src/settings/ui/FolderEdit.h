#pragma once

#include <QLineEdit>

class QAction;

// A folder box: the folder's path, with a browse button inside the box that opens the folder
// chooser (titled "Select Directory") on it.
class FolderEdit : public QLineEdit {
    Q_OBJECT
public:
    // The box takes `name` as its objectName, the browse button name + "Browse".
    FolderEdit(const QString& name, QWidget* parent);

    QAction* browseAction() const { return m_browse; }
    void browse();

private:
    QAction* m_browse;
};
