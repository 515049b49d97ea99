#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include "reportengine/designer/DesignDocument.h"
#include "reports/ui/fExpressionEditor.h"

class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QScrollArea;
class QToolBar;
class DesignerPageView;
class DesignerDataTree;
class DesignerInspector;
class DesignerRuler;
class TReportBinding;

// "Report Designer": the template drawn as a page of bands and objects, with the tools to insert,
// arrange and edit them, the data tree of the report's data sources, the object inspector, the
// variables, undo and redo, files and a preview that runs the report on the database. Opened
// modally from the reports window on a new template or on the one selected there.
class TfrmDesigner : public QDialog {
    Q_OBJECT
public:
    // `binding` holds the template (empty for a new report) and the open report queries;
    // `reportsPath` is where Open and Save As start.
    TfrmDesigner(TReportBinding& binding, const QString& reportsPath, QWidget* owner = nullptr);
    ~TfrmDesigner() override;

    reportengine::designer::DesignDocument& Document() { return m_doc; }
    DesignerPageView* PageView() const { return m_view; }
    DesignerDataTree* DataTree() const { return m_dataTree; }
    DesignerInspector* Inspector() const { return m_inspector; }

    // Commands.
    void actNewExecute();
    void actOpenExecute();
    bool actSaveExecute();
    bool actSaveAsExecute();
    void actPreviewExecute();
    void actCutExecute();
    void actCopyExecute();
    void actPasteExecute();
    void actVariablesExecute();
    void actPictureExecute();
    // Double-click: a text or check box opens the expression editor on its text.
    void EditObject(const QString& name);
    bool EditExpression(TfrmExpressionEditor::Mode mode, QString& text);
    // The data tree follows the template's queries.
    void RefreshDataTree();

    // Asks about unsaved changes; false when the user cancels.
    bool MayDiscard();

    QAction* Action(const QString& name) const;
    QComboBox* cboZoom = nullptr;

    // Closing (Esc, the window's close button) asks first when there are unsaved changes.
    void reject() override;

private:
    void SayWhatCannotBeDrawn();
    void StartNewTemplate();
    QAction* AddAction(QToolBar* bar, const char* name, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut, std::function<void()> handler);
    void BuildFileBar(QToolBar* bar);
    void BuildEditBar(QToolBar* bar);
    void BuildInsertBar(QToolBar* bar);
    void BuildLayoutBar(QToolBar* bar);
    void BuildMenus(const QList<QPair<QString, QToolBar*>>& bars);
    QMenu* BuildBandMenu();
    QMenu* BuildSystemTextMenu();
    void ApplyZoom();
    TfrmExpressionEditor::Items ExpressionItems() const;
    void UpdateTitle();
    bool HasUnsavedChanges() const;
    // Applies what is typed in the inspector; false when it is refused.
    bool CommitTypedValues();
    // Saving over a file changed elsewhere: what the user chose to do, done.
    bool SaveOverChangedFile();
    bool SaveToFile(const QString& path);
    void UpdateActions();
    QString TemplateFileName(const QString& path) const;
    QString SaveFolder() const;

    TReportBinding& m_binding;
    QString m_reportsPath;
    reportengine::designer::DesignDocument m_doc;
    QMainWindow* m_frame = nullptr;
    QScrollArea* m_scroll = nullptr;
    DesignerPageView* m_view = nullptr;
    DesignerDataTree* m_dataTree = nullptr;
    DesignerInspector* m_inspector = nullptr;
    DesignerRuler* m_hRuler = nullptr;
    DesignerRuler* m_vRuler = nullptr;
    QHash<QString, QAction*> m_actions;
    // Values the program wrote for this run ("varDateFrom" and the like): previews use them, the
    // saved template keeps its own.
    QHash<QString, QString> m_runVariables;
    // The main query as the reports window narrowed it, and the stored query it came from: previews
    // use it while the template's query is still that one.
    QString m_narrowedSql;
    QString m_storedSqlAtOpen;
};

// Opens the designer modally on the binding's template (a new one when the binding holds none) and
// returns when it closes.
void OpenReportDesigner(TReportBinding& binding, QWidget* owner, const QString& reportsPath);
