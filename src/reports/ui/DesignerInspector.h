#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "reportengine/designer/DesignDocument.h"

// The designer's object inspector: a property grid for the selected objects (a change applies to
// every one of them), the selected band, or the page when nothing is selected. Each editor is named
// "insp" + the property ("inspFont", "inspLeft"); a change is one undoable step.
class DesignerInspector : public QTableWidget {
    Q_OBJECT
public:
    // Opens the expression editor on a text (textMode: a text with [expressions]); false when cancelled.
    using EditExpression = std::function<bool(bool textMode, QString& text)>;

    DesignerInspector(reportengine::designer::DesignDocument& doc, EditExpression editExpression,
                      QWidget* parent = nullptr);

    // The editor of a property, or null when the current selection has no such property.
    QWidget* Editor(const QString& property) const;
    void Rebuild();

    // A value typed into an editor but not yet applied (no Enter, focus still there).
    bool HasPendingEdit() const;
    // Applies such values; false when one is refused (the user is told why).
    bool CommitPendingEdits();

signals:
    // A value was typed, not yet applied.
    void pendingEditChanged();

private:
    // A line editor and what its text does once applied.
    struct TypedValue {
        QPointer<QLineEdit> edit;
        QString shown;
        std::function<void(const QString&)> apply;
    };
    void Track(QLineEdit* edit, const QString& shown, std::function<void(const QString&)> apply);
    bool CommitTyped(TypedValue& value);

    void AddRow(const QString& key, const QString& caption, QWidget* editor);
    void AddText(const QString& key, const QString& caption, const QString& value,
                 std::function<void(const QString&)> apply, bool expression = false, bool textMode = false);
    void AddNumber(const QString& key, const QString& caption, double value, std::function<void(double)> apply);
    void AddCheck(const QString& key, const QString& caption, bool value, std::function<void(bool)> apply);
    void AddChoice(const QString& key, const QString& caption, const QStringList& items, int current,
                   std::function<void(int)> apply);
    void AddColour(const QString& key, const QString& caption, const QColor& value, bool allowNone,
                   std::function<void(const QColor&)> apply);
    void AddButton(const QString& key, const QString& caption, const QString& text, std::function<void()> click);

    void BuildObjectRows();
    void BuildBandRows(const QString& name);
    void BuildPageRows();
    void EditSelected(const QString& what, const std::function<void(reportengine::ReportObject&)>& edit);
    // Makes the change; a change refused is said and false returned.
    bool Commit(const std::function<void()>& change);

    reportengine::designer::DesignDocument& m_doc;
    EditExpression m_editExpression;
    bool m_committing = false;
    std::vector<std::shared_ptr<TypedValue>> m_typed;
};
