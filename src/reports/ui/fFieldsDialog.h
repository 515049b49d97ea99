#pragma once

#include <QDialog>
#include <QListWidget>
#include <QStringList>

class QLabel;
class QPushButton;

// The field list of the sort dialog: several entries selectable (click, Ctrl-click, Shift-click)
// and one entry at a time moved by dragging it onto another, a red line marking where it will go.
class TFieldList : public QListWidget {
    Q_OBJECT
public:
    explicit TFieldList(QWidget* parent = nullptr);

    int DraggedIndex() const { return m_dragged; }
    int DropTargetIndex() const { return m_dropTarget; }
    int EntryHeight() const;

    // The steps of a drag, also called by the drag events: remembers the current entry as the one
    // dragged; marks the entry under Pos as the target; moves the dragged entry there (to the end
    // below the last entry). A drop with nothing dragged changes nothing.
    void lbFieldsStartDrag();
    void lbFieldsDragOver(const QPoint& Pos);
    void lbFieldsDragDrop(const QPoint& Pos);
    void EndDrag();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetDropTarget(int Index);

    int m_dragged = -1;
    int m_dropTarget = -1;
};

// "Select Fields to Sort By": the fields of a report's query, the chosen ones selected, in the order
// the user arranges them.
class TfrmFieldsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFieldsDialog(QWidget* owner = nullptr);

    void SetFields(const QStringList& Fields);
    // Selects the entries named in the sort text (letter case ignored); other names are ignored.
    void SelectSortFields(const QString& SortText);
    // The selected entries in list order, joined by "," without blanks.
    QString SortText() const;

    QLabel* Label1 = nullptr;
    TFieldList* lbFields = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
