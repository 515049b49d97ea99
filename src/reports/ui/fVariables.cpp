/*
 * Edits a report template's variables in a two-column grid and writes them back as one undoable
 * change on OK. The fixed names SQL, SubSQL and Hours always fill rows 0 to 2. Add appends rows,
 * and Delete clears a fixed row but removes any other row, so the fixed rows keep their indices
 * and the code can test for them with row < kFixed.size(). Check SQL probes the SQL row through
 * the data module. accept compares the grid with the template and rebuilds the variable list only
 * when something differs.
 */
#include "reports/ui/fVariables.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "reports/DesignerData.h"
#include "reports/ReportSql.h"
#include "util/Errors.h"
#include "util/Messages.h"
#include "util/Prompts.h"

using namespace reportengine;

namespace {
// Order matters: AddRow picks each fixed row's tooltip by row index, so these names must stay in
// the order of its meanings array.
const QStringList kFixed{QStringLiteral("SQL"), QStringLiteral("SubSQL"), QStringLiteral("Hours")};
}

TfrmVariables::TfrmVariables(designer::DesignDocument& doc, TDM& dm, QWidget* owner)
    : QDialog(owner), m_doc(doc), m_dm(dm) {
    setObjectName("frmVariables");
    setWindowTitle(tr("Variables"));
    grdVariables = new QTableWidget(0, 2);
    grdVariables->setObjectName("grdVariables");
    grdVariables->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    grdVariables->horizontalHeader()->setStretchLastSection(true);
    grdVariables->verticalHeader()->hide();
    grdVariables->setWordWrap(true);
    const ReportTemplate& t = doc.reportTemplate();
    for (const QString& name : kFixed) {
        const ReportVariable* v = t.findVariable(name);
        // A fixed name absent from the template still gets a row, with an empty value, so the
        // three fixed rows always exist.
        AddRow(name, v ? v->value : QString(), true);
    }
    // Names starting with a space are not listed, and accept keeps them untouched; a fixed name in
    // another letter case, e.g. "sql", is not listed a second time.
    for (const ReportVariable& v : t.variables)
        if (!v.name.startsWith(QLatin1Char(' ')) && !kFixed.contains(v.name, Qt::CaseInsensitive))
            AddRow(v.name, v.value, false);
    grdVariables->resizeColumnToContents(0);

    btnAddVariable = new QPushButton(tr("&Add"));
    btnAddVariable->setObjectName("btnAddVariable");
    btnDeleteVariable = new QPushButton(tr("&Delete"));
    btnDeleteVariable->setObjectName("btnDeleteVariable");
    btnCheckSQL = new QPushButton(tr("&Check SQL"));
    btnCheckSQL->setObjectName("btnCheckSQL");
    btnCheckSQL->setToolTip(tr("Run the query for one row to see that the database accepts it"));
    auto* side = new QHBoxLayout;
    side->addWidget(btnAddVariable);
    side->addWidget(btnDeleteVariable);
    side->addStretch(1);
    side->addWidget(btnCheckSQL);
    auto* buttons = new QDialogButtonBox;
    btnOK = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName("btnOK");
    btnCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(tr("SQL: the report's query (frxDBDataset1). SubSQL: the detail query (frxDBDataset2). Hours: True "
                      "for each employee's hours today, this week and this month.\nThe other variables are "
                      "expressions: a text goes in single quotes.")));
    layout->addWidget(grdVariables, 1);
    layout->addLayout(side);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmVariables::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmVariables::reject);
    connect(btnCheckSQL, &QPushButton::clicked, this, &TfrmVariables::btnCheckSQLClick);
    connect(btnAddVariable, &QPushButton::clicked, this, [this] {
        // A new variable starts with an empty name and the empty text '' as its expression; accept
        // drops the row while its name stays empty.
        AddRow({}, QStringLiteral("''"), false);
        grdVariables->setCurrentCell(grdVariables->rowCount() - 1, 0);
        grdVariables->editItem(grdVariables->item(grdVariables->rowCount() - 1, 0));
    });
    connect(btnDeleteVariable, &QPushButton::clicked, this, [this] {
        const int row = grdVariables->currentRow();
        if (row < 0) return;
        // A fixed row is cleared instead of removed, which keeps rows 0 to 2 the fixed ones;
        // accept then leaves that empty fixed value out of the template.
        if (row < kFixed.size())
            grdVariables->item(row, 1)->setText({});
        else
            grdVariables->removeRow(row);
    });
    resize(640, 380);
}

void TfrmVariables::AddRow(const QString& name, const QString& value, bool fixedName) {
    const int row = grdVariables->rowCount();
    grdVariables->insertRow(row);
    auto* nameItem = new QTableWidgetItem(name);
    if (fixedName) {
        // Without ItemIsEditable the fixed names cannot be renamed.
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const QString meanings[] = {
            tr("The report's query: its rows are frxDBDataset1, narrowed by the dates, the chosen employees or "
               "resources and the sort of the reports window."),
            tr("The detail query, run as written: its rows are frxDBDataset2."),
            tr("True makes an hours report: frxDBDataset1 gives each employee's hours worked today, this week and "
               "this month, and the two queries are not run.")};
        // Indexed by row: valid only because the constructor adds the fixed rows first, as rows 0,
        // 1 and 2.
        nameItem->setToolTip(meanings[row]);
    }
    grdVariables->setItem(row, 0, nameItem);
    grdVariables->setItem(row, 1, new QTableWidgetItem(value));
}

int TfrmVariables::Row(const QString& name) const {
    for (int row = 0; row < grdVariables->rowCount(); ++row)
        if (grdVariables->item(row, 0)->text().compare(name, Qt::CaseInsensitive) == 0) return row;
    return -1;
}

void TfrmVariables::SetValue(const QString& name, const QString& value) {
    // An unknown name becomes a new editable row at the end; a known one, fixed or not, only gets
    // its value replaced.
    int row = Row(name);
    if (row < 0) {
        AddRow(name, value, false);
        return;
    }
    grdVariables->item(row, 1)->setText(value);
}

void TfrmVariables::btnCheckSQLClick() {
    // Row("SQL") finds row 0, because the fixed row comes first and the first match wins; blanks
    // at either end are trimmed before the empty check.
    const QString sql = grdVariables->item(Row(QStringLiteral("SQL")), 1)->text().trimmed();
    if (sql.isEmpty()) {
        ShowMessageBox(tr("There is no query to check."), mb::MB_ICONINFORMATION);
        return;
    }
    try {
        // The query is lowercased before MakeFieldProbeQuery builds the probe from it. Only a
        // DatabaseError is caught here and its errors shown; any other exception leaves the slot.
        const QStringList fields = ProbeQueryFields(m_dm, MakeFieldProbeQuery(sql.toLower()));
        ShowMessageBox(tr("The query is correct. Its fields: %1").arg(fields.join(QStringLiteral(", "))),
                       mb::MB_ICONINFORMATION);
    } catch (const DatabaseError& e) {
        ShowADOErrors(e.errors());
    }
}

void TfrmVariables::accept() {
    // Grid rows with a non-empty name, in grid order; values are kept as typed, untrimmed.
    QList<QPair<QString, QString>> wanted;
    for (int row = 0; row < grdVariables->rowCount(); ++row) {
        const QString name = grdVariables->item(row, 0)->text().trimmed();
        const QString value = grdVariables->item(row, 1)->text();
        if (name.isEmpty()) continue;
        // The three fixed names stay out of the template while they are empty.
        if (row < kFixed.size() && value.trimmed().isEmpty()) continue;
        wanted.append({name, value});
    }
    // Returns the first wanted entry whose name matches, letter case ignored, or null when the
    // grid no longer has that variable.
    auto wantedValue = [&](const QString& name) -> const QString* {
        for (const auto& [n, v] : wanted)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return &v;
        return nullptr;
    };
    // A change is made only when a visible variable was edited or deleted, or a new name appears,
    // so an unchanged OK adds nothing to the undo history.
    bool differs = false;
    const ReportTemplate& t = m_doc.reportTemplate();
    for (const ReportVariable& v : t.variables) {
        if (v.name.startsWith(QLatin1Char(' '))) continue;
        const QString* value = wantedValue(v.name);
        if (!value || *value != v.value) differs = true;
    }
    for (const auto& [name, value] : wanted)
        if (!t.findVariable(name)) differs = true;
    if (differs) {
        m_doc.change(tr("Edit variables"), [&](ReportTemplate& tpl) {
            // Template order is kept: hidden variables as they are, the others with their new
            // value, and a variable missing from the grid is dropped. New names are then appended
            // in grid order with an empty XmlNode.
            std::vector<ReportVariable> kept;
            for (const ReportVariable& v : tpl.variables) {
                if (v.name.startsWith(QLatin1Char(' '))) {
                    kept.push_back(v);
                } else if (const QString* value = wantedValue(v.name)) {
                    ReportVariable changed = v;
                    changed.value = *value;
                    kept.push_back(changed);
                }
            }
            tpl.variables = kept;
            for (const auto& [name, value] : wanted)
                if (!tpl.findVariable(name)) tpl.variables.push_back({name, value, XmlNode{}});
        });
    }
    QDialog::accept();
}
