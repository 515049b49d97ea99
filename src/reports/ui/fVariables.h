#pragma once

#include <QDialog>

#include "reportengine/designer/DesignDocument.h"

class QPushButton;
class QTableWidget;
class TDM;

// "Variables": the report's query ("SQL", with a check that runs it for one row), its detail query
// ("SubSQL"), whether it is an hours report ("Hours") and its own variables. OK applies them all as
// one change that can be undone.
class TfrmVariables : public QDialog {
    Q_OBJECT
public:
    TfrmVariables(reportengine::designer::DesignDocument& doc, TDM& dm, QWidget* owner = nullptr);

    QTableWidget* grdVariables = nullptr;
    QPushButton* btnAddVariable = nullptr;
    QPushButton* btnDeleteVariable = nullptr;
    QPushButton* btnCheckSQL = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The row of a variable by name (letter case ignored); -1 when there is none.
    int Row(const QString& name) const;
    void SetValue(const QString& name, const QString& value);

    void btnCheckSQLClick();
    void accept() override;

private:
    void AddRow(const QString& name, const QString& value, bool fixedName);

    reportengine::designer::DesignDocument& m_doc;
    TDM& m_dm;
};
