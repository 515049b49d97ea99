/*
 * Dialog for editing either a report text, where expressions sit in square brackets, or a bare
 * expression, with a tree of insertable items beside the editor. The constructor builds the
 * widgets, fills the tree from the given data sources, variables and functions, then checks the
 * starting text once. Every edit reruns CheckText, which compiles the text as a TextTemplate or as
 * an Expression, and shows the error or a success line. Double-clicking a tree item inserts the
 * text stored under InsertRole, and selecting one shows its DescriptionRole text. OK is refused
 * while CheckText reports an error.
 */
#include "reports/ui/fExpressionEditor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "reportengine/Expression.h"
#include "reportengine/ReportError.h"
#include "util/Prompts.h"

using namespace reportengine;

namespace {

// Per-item data: the text a double-click inserts, and the help shown under the editor and as
// tooltip. Group nodes store an empty insert text, so double-clicking them inserts nothing.
constexpr int InsertRole = Qt::UserRole;
constexpr int DescriptionRole = Qt::UserRole + 1;

// "function FormatTime(atime: TDateTime): string" gives "FormatTime".
QString DeclaredName(const FunctionInfo& info) {
    QString text = info.declaration.trimmed();
    // Strips a leading keyword without regard to case, then cuts at the first parenthesis; if
    // nothing is left, as with "function (x)", the function's own name is used.
    for (const char* word : {"function ", "procedure "})
        if (text.startsWith(QLatin1String(word), Qt::CaseInsensitive)) text = text.mid(int(qstrlen(word)));
    const qsizetype end = text.indexOf(QLatin1Char('('));
    const QString name = (end >= 0 ? text.left(end) : text).trimmed();
    return name.isEmpty() ? info.name : name;
}

}  // namespace

TfrmExpressionEditor::TfrmExpressionEditor(Mode mode, const QString& text, const Items& items, QWidget* owner)
    : QDialog(owner), m_mode(mode) {
    setObjectName("frmExpressionEditor");
    setWindowTitle(tr("Expression Editor"));
    tvExpressionItems = new QTreeWidget;
    tvExpressionItems->setObjectName("tvExpressionItems");
    tvExpressionItems->setHeaderHidden(true);
    memExpression = new QPlainTextEdit(text);
    memExpression->setObjectName("memExpression");
    lblCheck = new QLabel;
    // Plain text so that messages and descriptions holding angle brackets, such as field
    // references, are not read as rich text.
    lblCheck->setTextFormat(Qt::PlainText);
    lblCheck->setObjectName("lblCheck");
    lblCheck->setWordWrap(true);
    lblDescription = new QLabel;
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    auto* hint = new QLabel(mode == Mode::Text ? tr("Text; expressions go in [square brackets]:") : tr("Expression:"));
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(hint);
    rightLayout->addWidget(memExpression, 1);
    rightLayout->addWidget(lblCheck);
    rightLayout->addWidget(lblDescription);
    auto* splitter = new QSplitter;
    splitter->addWidget(tvExpressionItems);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 2);
    auto* buttons = new QDialogButtonBox;
    btnOK = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmExpressionEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmExpressionEditor::reject);
    // The check reruns on every keystroke; the initial text was set before this connection, so the
    // constructor calls UpdateCheck itself.
    connect(memExpression, &QPlainTextEdit::textChanged, this, &TfrmExpressionEditor::UpdateCheck);
    connect(tvExpressionItems, &QTreeWidget::itemDoubleClicked, this, &TfrmExpressionEditor::ItemChosen);
    connect(tvExpressionItems, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        lblDescription->setText(item ? item->data(0, DescriptionRole).toString() : QString());
    });
    FillItems(items);
    UpdateCheck();
    resize(720, 440);
}

QString TfrmExpressionEditor::Text() const { return memExpression->toPlainText(); }

QString TfrmExpressionEditor::CheckText(Mode mode, const QString& text) {
    // Text mode hands even an empty string to TextTemplate, while Expression mode treats blank
    // input as correct without compiling it.
    if (mode == Mode::Text) return TextTemplate(text).compileError();
    if (text.trimmed().isEmpty()) return {};
    try {
        Expression::compile(text);
        return {};
    } catch (const ReportError& e) {
        return e.message();
    }
}

void TfrmExpressionEditor::UpdateCheck() {
    const QString error = CheckText(m_mode, Text());
    lblCheck->setText(error.isEmpty() ? tr("The expression is correct.") : error);
    lblCheck->setStyleSheet(error.isEmpty() ? QStringLiteral("color: #1a7f37;") : QStringLiteral("color: #c62828;"));
}

// Validates again rather than trusting the label, so Enter on the default OK button cannot close
// the dialog on an invalid text; after the warning the dialog stays open.
void TfrmExpressionEditor::accept() {
    const QString error = CheckText(m_mode, Text());
    if (!error.isEmpty()) {
        prompts().messageBox(this, error, tr("Warning"), mb::MB_OK | mb::MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}

QTreeWidgetItem* TfrmExpressionEditor::AddItem(QTreeWidgetItem* parent, const QString& caption, const QString& insert,
                                               const QString& description) {
    auto* item = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tvExpressionItems, {caption});
    item->setData(0, InsertRole, insert);
    item->setData(0, DescriptionRole, description);
    if (!description.isEmpty()) item->setToolTip(0, description);
    return item;
}

void TfrmExpressionEditor::FillItems(const Items& items) {
    const bool text = m_mode == Mode::Text;
    auto wrap = [text](const QString& expression) {
        return text ? QLatin1Char('[') + expression + QLatin1Char(']') : expression;
    };

    // Tree layout: Data, then each source, then its fields; Variables with System nested inside
    // it; Functions for built-ins; then one top-level node per category of the supplied functions.
    QTreeWidgetItem* data = AddItem(nullptr, tr("Data"), {});
    for (const TDesignerDataSource& source : items.Sources) {
        QTreeWidgetItem* set = AddItem(data, source.Name, {});
        for (const QString& field : source.Fields) {
            // For source Orders and field Total this gives Orders."Total", inserted as
            // [Orders."Total"] in Text mode and as <Orders."Total"> in Expression mode, which is
            // why wrap is not used here.
            const QString ref = QStringLiteral("%1.\"%2\"").arg(source.Name, field);
            AddItem(set, field,
                    text ? QLatin1Char('[') + ref + QLatin1Char(']') : QLatin1Char('<') + ref + QLatin1Char('>'),
                    tr("Field %1 of %2").arg(field, source.Name));
        }
    }
    QTreeWidgetItem* variables = AddItem(nullptr, tr("Variables"), {});
    for (const QString& name : items.Variables)
        AddItem(variables, name, wrap(name), tr("Report variable %1").arg(name));
    QTreeWidgetItem* system = AddItem(variables, tr("System"), {});
    const std::pair<const char*, QString> systemValues[] = {{"Page#", tr("The page number")},
                                                            {"TotalPages#", tr("The number of pages")},
                                                            {"Line#", tr("The row number in its data band")},
                                                            {"Date", tr("Today's date")},
                                                            {"Time", tr("The time now")}};
    for (const auto& [name, description] : systemValues)
        AddItem(system, QString::fromLatin1(name), wrap(QString::fromLatin1(name)), description);

    QTreeWidgetItem* functions = AddItem(nullptr, tr("Functions"), {});
    for (const QString& name : builtinFunctionNames())
        AddItem(functions, name, wrap(name + QStringLiteral("()")), tr("Built-in function %1").arg(name));
    // Keyed by category name: operator[] yields a null pointer the first time, so each category
    // node is created once, placed in order of the first function that names it; an empty category
    // falls under "Other".
    std::map<QString, QTreeWidgetItem*> categories;
    for (const FunctionInfo& info : items.Functions) {
        const QString category = info.category.isEmpty() ? tr("Other") : info.category;
        QTreeWidgetItem*& node = categories[category];
        if (!node) node = AddItem(nullptr, category, {});
        const QString name = DeclaredName(info);
        const QString description =
            info.description.isEmpty() ? info.declaration : info.declaration + QLatin1Char('\n') + info.description;
        AddItem(node, name, wrap(name + QStringLiteral("()")), description);
    }
    // Only top-level nodes are expanded; individual sources and the System group stay collapsed.
    for (int i = 0; i < tvExpressionItems->topLevelItemCount(); ++i)
        tvExpressionItems->topLevelItem(i)->setExpanded(true);
}

void TfrmExpressionEditor::ItemChosen(QTreeWidgetItem* item) {
    const QString insert = item ? item->data(0, InsertRole).toString() : QString();
    if (insert.isEmpty()) return;
    memExpression->insertPlainText(insert);
    // After inserting a call, the cursor steps back inside the parentheses: one place for
    // "Name()", two for "[Name()]" so it also passes the closing bracket.
    if (insert.endsWith(QLatin1String("()")) || insert.endsWith(QLatin1String("()]"))) {
        QTextCursor cursor = memExpression->textCursor();
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, insert.endsWith(QLatin1Char(']')) ? 2 : 1);
        memExpression->setTextCursor(cursor);
    }
    memExpression->setFocus();
}
