#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "reportengine/Report.h"
#include "reports/DesignerData.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Expression Editor": the fields of the data sources, the variables, the built-in functions and
// the program's functions by category with their descriptions, to build an expression (a band's
// filter, a group's condition, a check box) or a text with [expressions] in it. The text is checked
// as it is typed; OK refuses one that does not compile, with its message.
class TfrmExpressionEditor : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Expression, Text };

    struct Items {
        QList<TDesignerDataSource> Sources;
        QStringList Variables;
        QList<reportengine::FunctionInfo> Functions;
    };

    TfrmExpressionEditor(Mode mode, const QString& text, const Items& items, QWidget* owner = nullptr);

    QString Text() const;
    // The error of a text in that mode; empty when it compiles.
    static QString CheckText(Mode mode, const QString& text);

    QTreeWidget* tvExpressionItems = nullptr;
    QPlainTextEdit* memExpression = nullptr;
    QLabel* lblCheck = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void accept() override;

private:
    void FillItems(const Items& items);
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& caption, const QString& insert,
                             const QString& description = {});
    void ItemChosen(QTreeWidgetItem* item);
    void UpdateCheck();

    Mode m_mode;
};
