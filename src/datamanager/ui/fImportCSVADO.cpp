/*
 * Guides a text file into one database table in four steps: field delimiter, date and number
 * formats, target table, then column arrangement. Start lists the tables, fills in locale defaults
 * and shows the first page, then Import asks for a file. LoadFile keeps its raw bytes in m_bytes
 * and guesses the encoding, delimiter, title row and date/time formats. ReadRecords parses those
 * bytes into Records each time the delimiter, encoding or qualifier changes, and puts any parse
 * error in m_problem. Next on the table page binds m_target and copies every record into
 * sgMassage. Finish reads sgMassage back, with each row's source line from m_massageLines, and
 * hands it to ImportRecordsIntoTable.
 */
#include "datamanager/ui/fImportCSVADO.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "data/QueryTableModel.h"
#include "data/fDM.h"
#include "datamanager/CsvImport.h"
#include "datamanager/CsvRecords.h"
#include "datamanager/ImportDetection.h"
#include "settings/Config.h"
#include "util/CsvFields.h"
#include "util/Help.h"
#include "util/Messages.h"
#include "util/TextFiles.h"
#include "widgets/DataStringGrid.h"

namespace {
// The only tables the table page offers; FindImportTable accepts no other name, so Finish refuses
// anything outside this list.
const QStringList ImportTables{"employees", "messages", "resources", "time_audit", "users"};

// A word-wrapped label for the instruction text at the top of each page.
QLabel* Text(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Creates a line edit and gives it its object name from a Latin-1 literal.
QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Creates a captioned check box and gives it its object name from a Latin-1 literal.
QCheckBox* Check(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
}  // namespace

// m_target is a QueryTableModel over the store, parented to the dialog. The pages are added in the
// order that gives each one the stack index its page constant names, which ShowPage relies on.
TfrmImportCSVADO::TfrmImportCSVADO(TConfig& Config, TDM& DM, QWidget* Parent)
    : QDialog(Parent), m_config(Config), m_dm(DM), m_target(new QueryTableModel(DM.Store(), this)) {
    setObjectName(QStringLiteral("frmImportCSVADO"));
    SetHelpTopic(this, HelpTopic::ImportCsv);
    setWindowTitle(tr("Import Text Wizard"));
    resize(564, 361);
    pcWizard = new QStackedWidget(this);
    pcWizard->setObjectName(QStringLiteral("pcWizard"));
    pcWizard->addWidget(BuildDelimiterPage());
    pcWizard->addWidget(BuildDatesPage());
    pcWizard->addWidget(BuildTablePage());
    pcWizard->addWidget(BuildColumnsPage());

    btnCancel = new QPushButton(tr("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnBack = new QPushButton(tr("&Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(tr("&Next"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnFinish = new QPushButton(tr("&Finish"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    // Matches the state ShowPage gives the first page: there is no page to go back to, and
    // finishing is only possible on the columns page.
    btnBack->setEnabled(false);
    btnFinish->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBack, &QPushButton::clicked, this, &TfrmImportCSVADO::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmImportCSVADO::btnNextClick);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmImportCSVADO::btnFinishClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnCancel, btnBack, btnNext, btnFinish}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcWizard, 1);
    layout->addLayout(buttons);
}

TfrmImportCSVADO::~TfrmImportCSVADO() = default;

QWidget* TfrmImportCSVADO::BuildDelimiterPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDelimiter"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(tr("What delimiter separates the fields? Select the appropriate delimiter and see how "
                              "your text is affected in the preview below."),
                           page));
    auto* group = new QGroupBox(tr("Choose the delimiter that separates your fields"), page);
    group->setObjectName(QStringLiteral("gbDelimiter"));
    auto* choices = new QHBoxLayout(group);
    rgDelimiter = new QButtonGroup(this);
    rgDelimiter->setObjectName(QStringLiteral("rgDelimiter"));
    const struct {
        QRadioButton** button;
        const char* name;
        QString caption;
    } radios[] = {{&rbTab, "rbTab", tr("Tab")},
                  {&rbSemicolon, "rbSemicolon", tr("Semicolon")},
                  {&rbComma, "rbComma", tr("Comma")},
                  {&rbSpace, "rbSpace", tr("Space")},
                  {&rbOther, "rbOther", tr("Other")}};
    int id = 0;
    for (const auto& radio : radios) {
        *radio.button = new QRadioButton(radio.caption, group);
        (*radio.button)->setObjectName(QString::fromLatin1(radio.name));
        // Button ids run 0 to 4 in the order of radios. DelimiterChoice casts the checked id to
        // TDelimiterChoice, and LoadFile checks the button whose id is the detected delimiter, so
        // this order has to match that enumeration.
        rgDelimiter->addButton(*radio.button, id++);
        choices->addWidget(*radio.button);
    }
    edtOther = Edit("edtOther", group);
    // The Other delimiter is a single character.
    edtOther->setMaxLength(1);
    edtOther->setMaximumWidth(30);
    choices->addWidget(edtOther);
    // Choosing a delimiter re-parses the file and refreshes the preview at once.
    connect(rgDelimiter, &QButtonGroup::idClicked, this, [this] { rgDelimiterClick(); });
    layout->addWidget(group);
    auto* options = new QHBoxLayout;
    chkFirstRow = Check("chkFirstRow", tr("First &row holds titles"), page);
    options->addWidget(chkFirstRow);
    auto* qualifierLabel = new QLabel(tr("Text &Qualifier:"), page);
    cboTextQualifier = new QComboBox(page);
    cboTextQualifier->setObjectName(QStringLiteral("cboTextQualifier"));
    cboTextQualifier->addItems({QStringLiteral("\""), QStringLiteral("'"), tr("{none}")});
    qualifierLabel->setBuddy(cboTextQualifier);
    options->addStretch();
    options->addWidget(qualifierLabel);
    options->addWidget(cboTextQualifier);
    auto* encodingLabel = new QLabel(tr("&Encoding:"), page);
    cboEncoding = new QComboBox(page);
    cboEncoding->setObjectName(QStringLiteral("cboEncoding"));
    cboEncoding->setProperty("tag", -1);  // names of encodings
    cboEncoding->addItems(ImportEncodingNames());
    encodingLabel->setBuddy(cboEncoding);
    options->addWidget(encodingLabel);
    options->addWidget(cboEncoding);
    layout->addLayout(options);
    // A change of encoding (and, below, of text qualifier) re-parses the bytes and refreshes the
    // first 25 preview rows. Before any file is loaded m_bytes is null, so the change is ignored.
    connect(cboEncoding, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bytes.isNull()) return;
        ReadRecords();
        FillGridFromFile(25, sgPreview);
    });
    connect(cboTextQualifier, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bytes.isNull()) return;
        ReadRecords();
        FillGridFromFile(25, sgPreview);
    });
    // The preview has no fixed row, so a title line shows as an ordinary row. It is read-only and
    // does not sort on title clicks.
    sgPreview = new TDataStringGrid(page);
    sgPreview->setObjectName(QStringLiteral("sgPreview"));
    sgPreview->Grid().SetFixedRows(0);
    sgPreview->Grid().SetFixedCols(0);
    sgPreview->Grid().SortOnTitleClick = tcNone;
    sgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPreview->horizontalHeader()->setDefaultSectionSize(64);
    layout->addWidget(sgPreview, 1);
    // Shows ReadRecords' error in red. Plain-text format keeps the message from being read as rich
    // text.
    lblProblem = new QLabel(page);
    lblProblem->setTextFormat(Qt::PlainText);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    lblProblem->hide();
    layout->addWidget(lblProblem);
    return page;
}

QWidget* TfrmImportCSVADO::BuildDatesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDates"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(
        tr("What date, time and number formats do your fields use? Select the appropriate format options."), page));
    auto* group = new QGroupBox(tr("Dates, Times and Numbers"), page);
    group->setObjectName(QStringLiteral("gbDates"));
    auto* form = new QFormLayout(group);
    cboDateOrder = new QComboBox(group);
    cboDateOrder->setObjectName(QStringLiteral("cboDateOrder"));
    cboDateOrder->setProperty("tag", -1);  // the orders as codes, read by the import
    // These codes are the exact texts that ApplyLocaleDefaults and DetectDateTimeFormats look up
    // with findText, and that ImportFormat passes on as the date order.
    cboDateOrder->addItems({"DMY", "DYM", "MDY", "MYD", "YDM", "YMD"});
    edtDateDelimiter = Edit("edtDateDelimiter", group);
    edtTimeFormat = Edit("edtTimeFormat", group);
    edtTimeFormat->setText(QStringLiteral("hh:mm:ss.zzz ampm"));
    edtTimeDelimiter = Edit("edtTimeDelimiter", group);
    edtDecimalSymbol = Edit("edtDecimalSymbol", group);
    edtTrueLiteral = Edit("edtTrueLiteral", group);
    edtTrueLiteral->setText(QStringLiteral("TRUE"));
    edtFalseLiteral = Edit("edtFalseLiteral", group);
    edtFalseLiteral->setText(QStringLiteral("FALSE"));
    form->addRow(tr("Date &Order:"), cboDateOrder);
    form->addRow(tr("Date De&limiter:"), edtDateDelimiter);
    form->addRow(tr("Time Format:"), edtTimeFormat);
    form->addRow(tr("Time Deli&miter:"), edtTimeDelimiter);
    form->addRow(tr("Decimal Sym&bol:"), edtDecimalSymbol);
    form->addRow(tr("True Literal:"), edtTrueLiteral);
    form->addRow(tr("False Literal:"), edtFalseLiteral);
    chkFourDigitYears = Check("chkFourDigitYears", tr("Four Digit &Years"), group);
    chkLeadingZerosInDates = Check("chkLeadingZerosInDates", tr("Leading &Zeros In Dates"), group);
    chkLeadingZerosInTimes = Check("chkLeadingZerosInTimes", tr("Leading Z&eros In Times"), group);
    spnCenturyStart = new QSpinBox(group);
    spnCenturyStart->setObjectName(QStringLiteral("spnCenturyStart"));
    spnCenturyStart->setRange(1800, 2100);
    // Starts at the default century of TImportFormat and can be moved within 1800 to 2100.
    spnCenturyStart->setValue(TImportFormat().centuryStart);
    lblCenturyEnd = new QLabel(group);
    lblCenturyEnd->setObjectName(QStringLiteral("lblCenturyEnd"));
    auto* century = new QHBoxLayout;
    century->addWidget(spnCenturyStart);
    century->addWidget(lblCenturyEnd, 1);
    auto* centuryLabel = new QLabel(tr("Two-digit years &from:"), group);
    centuryLabel->setBuddy(spnCenturyStart);
    form->addRow(centuryLabel, century);
    // Keeps the end of the two-digit-year window in step with its start: for example, 1950 shows
    // "to 2049".
    connect(spnCenturyStart, &QSpinBox::valueChanged, this, &TfrmImportCSVADO::ShowCenturyEnd);
    // Called once so the label is filled in before the spin box is first changed.
    ShowCenturyEnd();
    form->addRow(chkFourDigitYears);
    form->addRow(chkLeadingZerosInDates);
    form->addRow(chkLeadingZerosInTimes);
    layout->addWidget(group, 1);
    return page;
}

QWidget* TfrmImportCSVADO::BuildTablePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTable"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        Text(tr("Where would you like to store your data? Select the desired table from the list below."), page));
    lbTables = new QListWidget(page);
    lbTables->setObjectName(QStringLiteral("lbTables"));
    // The list is sorted, so its order can differ from ImportTables; the choice is later read by
    // the item's text, not by its row.
    lbTables->setSortingEnabled(true);
    layout->addWidget(lbTables, 1);
    return page;
}

QWidget* TfrmImportCSVADO::BuildColumnsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsColumns"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        Text(tr("The table you will import into is below. Ensure that the CSV data is in the right format "
                "for this table."),
             page));
    DBGrid1 = new QTableView(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Shows the target table through m_target once Next on the table page has set its table; it
    // stays read-only.
    DBGrid1->setModel(m_target);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Text(tr("Right click to add or delete columns. Drag columns to the correct position."), page));
    sgMassage = new TDataStringGrid(page);
    sgMassage->setObjectName(QStringLiteral("sgMassage"));
    TDataStringGridModel& grid = sgMassage->Grid();
    // One fixed row holds column titles. FillGridFromFile puts the file's first record there when
    // the first row was marked as titles.
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.SortOnTitleClick = tcNone;
    sgMassage->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMassage->setSelectionMode(QAbstractItemView::SingleSelection);
    // Dragging columns and the insert/delete menu let the user line up the file's columns with the
    // table's columns. ImportRows reads the grid in whatever order the user leaves it.
    sgMassage->SetColumnsDraggable(true);
    pmColumns = new QMenu(sgMassage);
    pmColumns->setObjectName(QStringLiteral("pmColumns"));
    QAction* before = pmColumns->addAction(tr("Insert column &before"));
    before->setObjectName(QStringLiteral("miInsertBefore"));
    QAction* after = pmColumns->addAction(tr("Insert column &after"));
    after->setObjectName(QStringLiteral("miInsertAfter"));
    QAction* remove = pmColumns->addAction(tr("&Delete column"));
    remove->setObjectName(QStringLiteral("miDeleteColumn"));
    // Each menu command works on the grid's current column, as given by Col().
    connect(before, &QAction::triggered, this, [this] { sgMassage->Grid().InsertColumn(sgMassage->Col()); });
    connect(after, &QAction::triggered, this, [this] { sgMassage->Grid().InsertColumnAfter(sgMassage->Col()); });
    connect(remove, &QAction::triggered, this, [this] { sgMassage->Grid().DeleteColumn(sgMassage->Col()); });
    sgMassage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgMassage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmColumns->popup(sgMassage->viewport()->mapToGlobal(at)); });
    layout->addWidget(sgMassage, 1);
    return page;
}

void TfrmImportCSVADO::ApplyLocaleDefaults() {
    // Derives the date settings from the desktop's short date pattern. Each distinct non-letter is
    // kept in order of appearance, so "M/d/yyyy" gives "/" as the delimiter, "m/d/yyyy" as the
    // lower-cased pattern, four-digit years ticked, and no leading zeros, because "mm" does not
    // appear.
    const QLocale locale;
    const QString pattern = TConfig::ShortDateFormat();
    QString separators;
    for (const QChar c : pattern)
        if (!c.isLetter() && !separators.contains(c)) separators += c;
    // The pattern as the desktop writes it: lower-case m for months.
    const QString lower = pattern.toLower();
    const QString order = DateOrderOfPattern(lower, separators);
    cboDateOrder->setCurrentIndex(cboDateOrder->findText(order));
    edtDateDelimiter->setText(separators.left(1));
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    // The time delimiter is the first non-letter in the locale's short time format; if there is
    // none, the field keeps its text.
    for (const QChar c : time)
        if (!c.isLetter()) {
            edtTimeDelimiter->setText(c);
            break;
        }
    edtDecimalSymbol->setText(locale.decimalPoint());
    chkFourDigitYears->setChecked(lower.contains(QLatin1String("yyyy")));
    chkLeadingZerosInDates->setChecked(lower.contains(QLatin1String("mm")));
}

// Defaults are applied before Import, so LoadFile's detection of the file's formats overrides
// them. Returns false when no file is chosen or the file cannot be loaded.
bool TfrmImportCSVADO::Start() {
    lbTables->clear();
    lbTables->addItems(ImportTables);
    ApplyLocaleDefaults();
    ShowPage(DelimiterPage);
    return Import();
}

bool TfrmImportCSVADO::Import() {
    const QString fileName = prompts().openFileName(
        this, tr("Open"), m_config.DataPath, QStringLiteral("Text files (*.txt *.csv *.tab *.asc);;All files (*)"));
    // An empty name means the open dialog was cancelled.
    if (fileName.isEmpty()) return false;
    try {
        LoadFile(fileName);
    } catch (const AppError& error) {
        ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        return false;
    }
    return true;
}

void TfrmImportCSVADO::ShowCenturyEnd() { lblCenturyEnd->setText(tr("to %1").arg(spnCenturyStart->value() + 99)); }

void TfrmImportCSVADO::LoadFile(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) throw FileError("Could not read " + FileName + ": " + file.errorString());
    m_bytes = file.readAll();
    // An empty file is turned into a non-null empty array, so the encoding and qualifier handlers,
    // which skip while m_bytes is null, still work for it.
    if (m_bytes.isNull()) m_bytes = QByteArray("");
    {
        // Blocks the combo's signal so that choosing the guessed encoding does not re-parse before
        // a delimiter is set. qMax falls back to the first encoding when the guess is not in the
        // list.
        const QSignalBlocker quiet(cboEncoding);
        cboEncoding->setCurrentIndex(qMax(0, cboEncoding->findText(GuessImportEncoding(m_bytes))));
    }
    QString text;
    try {
        text = DecodeImportText(m_bytes, cboEncoding->currentText());
    } catch (const AppError&) {
        text = QString::fromUtf8(m_bytes);  // enough to find the delimiter; the records are refused below
    }
    // slFile holds the decoded text split on CRLF, CR or LF, with empty lines removed. It is used
    // only to detect the delimiter and the date/time formats; the records themselves come from
    // ReadRecords, which parses the bytes.
    slFile = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    slFile.removeAll(QString());
    // Detection of the delimiter and of the title row happens only while no delimiter button is
    // checked, so a choice the user has already made is kept.
    const bool firstLook = !rgDelimiter->checkedButton();
    if (firstLook) rgDelimiter->button(int(DetectDelimiter(slFile)))->setChecked(true);
    FieldDelimiter = SetFieldDelimiter(TDelimiterChoice(DelimiterChoice()), edtOther->text(), FieldDelimiter);
    ReadRecords();
    if (firstLook) {
        QList<QStringList> fields;
        for (const TCsvRecord& record : std::as_const(Records)) fields << record.fields;
        chkFirstRow->setChecked(FirstRowHoldsTitles(fields));
    }
    DetectDateTimeFormats();
    FillGridFromFile(25, sgPreview);
}

// Clears the previous records and error before each parse, so an old error does not outlive a
// corrected setting.
void TfrmImportCSVADO::ReadRecords() {
    Records.clear();
    m_problem.clear();
    TCsvSyntax syntax;
    syntax.delimiter = FieldDelimiter;
    const int qualifier = cboTextQualifier->currentIndex();
    // Qualifier index 0 means a double quote, 1 a single quote, and 2 ("{none}") a null QChar.
    syntax.qualifier = qualifier == 0 ? QChar(u'"') : qualifier == 1 ? QChar(u'\'') : QChar();
    try {
        Records = ReadCsvRecords(DecodeImportText(m_bytes, cboEncoding->currentText()), syntax, &Records);
    } catch (const AppError& error) {
        // A decoding or parsing error becomes the page's problem text. btnNextClick will not leave
        // the delimiter page while this text is set.
        m_problem = error.message() + u' ' + tr("Nothing is imported from this file.");
    }
    lblProblem->setText(m_problem);
    lblProblem->setVisible(!m_problem.isEmpty());
}

// checkedId is -1 when no button is checked; clamping it treats that case as choice 0, the Tab
// button.
int TfrmImportCSVADO::DelimiterChoice() const { return qMax(0, rgDelimiter->checkedId()); }

void TfrmImportCSVADO::DetectDateTimeFormats() {
    const TDateTimeFormats found = ::DetectDateTimeFormats(slFile, FieldDelimiter);
    // The date order and time format are replaced only when detection found one. The date
    // separator and the leading-zeros-in-times tick are always overwritten.
    if (!found.dateOrder.isEmpty()) cboDateOrder->setCurrentIndex(cboDateOrder->findText(found.dateOrder));
    if (!found.timeFormat.isEmpty()) edtTimeFormat->setText(found.timeFormat);
    edtDateDelimiter->setText(found.dateSeparator);
    chkLeadingZerosInTimes->setChecked(found.leadingZeroInTimes);
}

// Each record fills one row, each field as it stands in the file (an empty field without quotes
// stays a null text, so that it imports as NULL).
void TfrmImportCSVADO::FillGridFromFile(int Lines, TDataStringGrid* Grid) {
    TDataStringGridModel& grid = Grid->Grid();
    // The column count comes from the first record's field count, with at least one column. Later
    // records with more fields are cut to this width, and missing fields stay null through
    // value().
    const int columns = Records.isEmpty() ? 1 : qMax(1, int(Records.first().fields.size()));
    // Shrinking to the fixed rows drops the previous file's data before the title cells are
    // blanked.
    grid.SetRowCount(grid.FixedRows());
    grid.SetColCount(columns);
    for (int c = 0; c < columns; ++c) grid.SetCells(c, 0, QString());
    grid.SetRowCount(int(Records.size()) + 1);
    // The title row takes the file's first record only in a grid that has one.
    const bool titles = FirstRowContainsFieldNames && grid.FixedRows() > 0;
    // Without titles, three records in sgMassage (one fixed row) go into rows 1 to 3 of a 4-row
    // grid. With titles, first is 0, so record 0 fills the title row.
    const int first = titles ? grid.FixedRows() - 1 : grid.FixedRows();
    // Maps each grid row to the file line of the record shown in it; rows without a record keep 0.
    QList<int> lines(grid.RowCount(), 0);
    // Only the first Lines records are filled: 25 for the preview, all of them for sgMassage.
    for (int l = 0; l < Lines && l < Records.size(); ++l) {
        lines[first + l] = Records[l].line;
        for (int c = 0; c < columns; ++c) {
            const QString text = Records[l].fields.value(c);
            grid.SetCells(c, first + l, text);
            // Only the first line of a multi-line field counts, at 8 pixels per character, and
            // columns only ever widen: a 20-character field makes a column at least 160 pixels
            // wide.
            const qsizetype width = text.section(u'\n', 0, 0).size();
            if (8 * width > Grid->columnWidth(c)) Grid->setColumnWidth(c, 8 * int(width));
        }
    }
    // Only sgMassage's line map is kept, because ImportRows tags each row it imports with that
    // map.
    if (Grid == sgMassage) m_massageLines = lines;
    // Filling from the file is not counted as a user edit.
    grid.Modified = false;
}

void TfrmImportCSVADO::rgDelimiterClick() {
    // Resets the preview columns to 64 pixels, because FillGridFromFile only ever widens them and
    // the old widths would otherwise remain.
    sgPreview->horizontalHeader()->setDefaultSectionSize(64);
    FieldDelimiter = SetFieldDelimiter(TDelimiterChoice(DelimiterChoice()), QString(), FieldDelimiter);
    ReadRecords();
    FillGridFromFile(25, sgPreview);
}

QString TfrmImportCSVADO::FindImportTable() const {
    // Returns an empty name for any table outside ImportTables; btnFinishClick treats that as "not
    // found".
    return ImportTables.contains(ImportTableName) ? ImportTableName : QString();
}

void TfrmImportCSVADO::ShowPage(int Page) {
    pcWizard->setCurrentIndex(Page);
    // Back is disabled on the first page and Next on the last; Finish is enabled only on the last.
    btnBack->setEnabled(Page != DelimiterPage);
    btnNext->setEnabled(Page != ColumnsPage);
    btnFinish->setEnabled(Page == ColumnsPage);
}

void TfrmImportCSVADO::btnNextClick() {
    const int page = pcWizard->currentIndex();
    if (page == DelimiterPage) {
        // An empty Other box falls back to a comma. The title tick is copied into
        // FirstRowContainsFieldNames here, and FillGridFromFile reads it for both grids.
        const QString other = edtOther->text().isEmpty() ? QStringLiteral(",") : edtOther->text();
        FieldDelimiter = SetFieldDelimiter(TDelimiterChoice(DelimiterChoice()), other, FieldDelimiter);
        FirstRowContainsFieldNames = chkFirstRow->isChecked();
        ReadRecords();
        FillGridFromFile(25, sgPreview);
        // A parse problem is shown and the wizard stays on the delimiter page.
        if (!m_problem.isEmpty()) {
            prompts().messageBox(this, m_problem, QStringLiteral("Error"), mb::MB_OK | mb::MB_ICONSTOP);
            return;
        }
    } else if (page == TablePage) {
        // With no table selected, Next does nothing.
        if (!lbTables->currentItem() || lbTables->selectedItems().isEmpty()) return;
        ImportTableName = lbTables->currentItem()->text();
        try {
            // A table that cannot be opened is reported, but the wizard still goes on to the
            // columns page with every record in sgMassage.
            m_target->SetTable(FindImportTable());
        } catch (const AppError& error) {
            ShowMessageBox(error.message(), mb::MB_ICONWARNING);
        }
        FillGridFromFile(int(Records.size()), sgMassage);
    }
    // The dates page just moves on; its settings are read only at Finish, by ImportFormat.
    if (page < ColumnsPage) ShowPage(page + 1);
}

void TfrmImportCSVADO::btnBackClick() {
    const int page = pcWizard->currentIndex();
    if (page > DelimiterPage) ShowPage(page - 1);
}

QList<TImportRow> TfrmImportCSVADO::ImportRows() const {
    // Builds one row per non-fixed row of sgMassage, with the fixed columns removed, in the column
    // order the user has arranged. Each row carries its file line from m_massageLines, which is 0
    // for rows beyond the map.
    const TDataStringGridModel& grid = sgMassage->Grid();
    QList<TImportRow> rows;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        QStringList fields = grid.Row(r);
        fields = fields.mid(grid.FixedCols());
        rows.append({m_massageLines.value(r), fields});
    }
    return rows;
}

TImportFormat TfrmImportCSVADO::ImportFormat() const {
    // Copies the dates page into a TImportFormat; any field not set here keeps the struct's
    // default.
    TImportFormat format;
    format.dateOrder = cboDateOrder->currentText();
    format.dateSeparator = edtDateDelimiter->text();
    format.timeSeparator = edtTimeDelimiter->text();
    format.decimalSymbol = edtDecimalSymbol->text();
    format.trueLiteral = edtTrueLiteral->text();
    format.falseLiteral = edtFalseLiteral->text();
    format.centuryStart = spnCenturyStart->value();
    return format;
}

void TfrmImportCSVADO::btnFinishClick() {
    // FindImportTable is checked again so that a name outside the list stops the import with an
    // error.
    if (FindImportTable().isEmpty()) {
        ShowMessageBox(tr("Error: table") + " " + ImportTableName + " " + tr("not found."), mb::MB_ICONSTOP);
        return;
    }
    // A window-modal progress dialog that appears only if the import takes longer than 500 ms. The
    // callback updates the total and the count, and returns false once Cancel is pressed.
    QProgressDialog progress(tr("Importing..."), tr("&Cancel"), 0, int(Records.size()), this);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    try {
        RecordsImported = ImportRecordsIntoTable(m_dm.Store(), FindImportTable(), ImportRows(), ImportFormat(),
                                                 [&progress](int done, int total) {
                                                     progress.setMaximum(total);
                                                     progress.setValue(done);
                                                     return !progress.wasCanceled();
                                                 });
    } catch (const AppError& error) {
        // The progress dialog is closed before the error is shown; the wizard stays open so the
        // settings can be changed and Finish tried again.
        progress.reset();
        prompts().messageBox(this, error.message(), QStringLiteral("Error"), mb::MB_OK | mb::MB_ICONSTOP);
        return;
    }
    progress.reset();
    // A negative count leaves the wizard open without accepting it.
    if (RecordsImported < 0) return;
    accept();
}
