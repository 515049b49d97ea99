/*
 * Builds and runs the options dialog for a TConfig: two tab pages of schedule and general
 * settings, filled from the configuration and written back on OK. The constructor builds the pages
 * and buttons, then FormCreate translates the dialog, loads the shared options, fills the controls
 * and records what they show in m_shown. On OK, the dialog checks the number boxes, row height and
 * time range. It may switch to another data folder, reloading that folder's shared options and
 * reconnecting. It then copies either all values or only the changed ones into the config and
 * saves. Problems are reported to the user through warn.
 */
#include "settings/ui/fConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <limits>

#include "settings/Config.h"
#include "settings/LanguageCatalogue.h"
#include "settings/Localizer.h"
#include "util/Translation.h"
#include "settings/ui/FolderEdit.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Files.h"
#include "util/Help.h"
#include "util/Messages.h"

namespace {
// Appends '/' only when missing, so "C:/Data" and "C:/Data/" both give "C:/Data/".
QString withSeparator(QString path) {
    if (!path.endsWith('/')) path += '/';
    return path;
}

// The absolute value of the first integer in the text; one that does not fit is a conversion error.
int absoluteInteger(const QString& text) {
    // Rejecting the int minimum also keeps std::abs from overflowing, since that value's absolute
    // value does not fit in an int; otherwise "-15" gives 15.
    const int value = ExtractInteger(text);
    if (value == std::numeric_limits<int>::min())
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return std::abs(value);
}

QTimeEdit* timePicker(const QString& name, const QString& hint, QWidget* parent) {
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(name);
    picker->setToolTip(hint);
    // The display follows the system clock style, such as 13:30 or 1:30 PM.
    picker->setDisplayFormat(Is24HourClock() ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP"));
    return picker;
}

QCheckBox* checkBox(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

QGroupBox* group(const QString& name, const QString& caption, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    return frame;
}

QPushButton* button(QDialogButtonBox* box, const QString& name, const QString& caption, const QString& hint,
                    QDialogButtonBox::ButtonRole role) {
    QPushButton* b = box->addButton(caption, role);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}
}  // namespace

// connectToDB is called after a switch to another data folder and copyDatabase copies the database
// file. When connectToDB is empty, the reconnect is skipped. When copyDatabase is empty, the
// database copy fails with a warning.
TfrmConfig::TfrmConfig(TConfig& config, std::function<void()> connectToDB, QWidget* parent, CopyDatabase copyDatabase)
    : QDialog(parent),
      m_config(config),
      m_connectToDB(std::move(connectToDB)),
      m_copyDatabase(std::move(copyDatabase)) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Presenzo Configuration"));
    setModal(true);
    SetHelpTopic(this, HelpTopic::Options);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Schedule is the first tab and General the second; showEvent always brings Schedule forward.
    PageControl1->addTab(buildSchedulePage(), QStringLiteral("Schedule"));
    PageControl1->addTab(buildGeneralPage(), QStringLiteral("General"));

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    OKBtn = button(buttons, QStringLiteral("OKBtn"), QStringLiteral("&OK"), QStringLiteral("Quit and Save Changes"),
                   QDialogButtonBox::AcceptRole);
    CancelBtn = button(buttons, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"),
                       QStringLiteral("Quit and Do Not Save Changes"), QDialogButtonBox::RejectRole);
    HelpBtn = button(buttons, QStringLiteral("HelpBtn"), QStringLiteral("&Help"), QStringLiteral("Get Help"),
                     QDialogButtonBox::HelpRole);
    // As the default button, OK is pressed by Enter inside a line edit, before that box has been
    // left.
    OKBtn->setDefault(true);
    // The button box would close the dialog itself; OK closes it only when its steps allow.
    disconnect(buttons, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmConfig::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TfrmConfig::HelpBtnClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(buttons);

    // Last, because translating, loading and filling need every control built.
    FormCreate();
}

TfrmConfig::~TfrmConfig() {
    // Signals that children emit while they are being destroyed no longer reach this dialog's
    // slots.
    for (QWidget* child : findChildren<QWidget*>()) disconnect(child, nullptr, this, nullptr);
}

QLineEdit* TfrmConfig::numberBox(const QString& name, const QString& hint) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setMaximumWidth(80);
    // Leaving a box rewrites it as the absolute integer it holds, so "-15" becomes "15";
    // unreadable text brings a warning and stays.
    connect(box, &QLineEdit::editingFinished, this, [this, box] { NumberBoxExit(box); });
    return box;
}

QLabel* TfrmConfig::label(const QString& name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QWidget* TfrmConfig::buildSchedulePage() {
    tsSchedule = new QWidget(this);
    tsSchedule->setObjectName(QStringLiteral("tsSchedule"));
    SetHelpTopic(tsSchedule, HelpTopic::OptionsSchedule);

    grpAppointmentTimePeriod =
        group(QStringLiteral("grpAppointmentTimePeriod"), QStringLiteral("Appointment Time Period"), tsSchedule);
    // The pickers start as children of the dialog; adding them to the group's layout reparents
    // them into the group.
    cedtStart = timePicker(QStringLiteral("cedtStart"), QStringLiteral("Time of first available schedule slot"), this);
    cedtEnd = timePicker(QStringLiteral("cedtEnd"), QStringLiteral("Time of last available schedule slot"), this);
    edtInc = numberBox(QStringLiteral("edtInc"), QStringLiteral("The number of intervals in an hour"));
    connect(cedtStart, &QTimeEdit::editingFinished, this, &TfrmConfig::TimeExit);
    connect(cedtEnd, &QTimeEdit::editingFinished, this, &TfrmConfig::TimeExit);
    auto* period = new QGridLayout(grpAppointmentTimePeriod);
    period->addWidget(label(QStringLiteral("lblStart"), QStringLiteral("Start:"), cedtStart), 0, 0);
    period->addWidget(cedtStart, 0, 1);
    period->addWidget(label(QStringLiteral("lblEnd"), QStringLiteral("End:"), cedtEnd), 1, 0);
    period->addWidget(cedtEnd, 1, 1);
    period->addWidget(label(QStringLiteral("lblInterval"), QStringLiteral("Interval:"), edtInc), 2, 0);
    period->addWidget(edtInc, 2, 1);
    period->addWidget(label(QStringLiteral("lblMinutes"), QStringLiteral("minutes"), nullptr), 2, 2);
    // Column 3 takes the spare width, so the controls keep their natural size at the left.
    period->setColumnStretch(3, 1);

    grpSchedulerOptions = group(QStringLiteral("grpSchedulerOptions"), QStringLiteral("Scheduler Options"), tsSchedule);
    chkAutoRefresh = checkBox(QStringLiteral("chkAutoRefresh"), QStringLiteral("Auto refresh every"),
                              QStringLiteral("Automatically refresh schedule"), this);
    edtRefreshRate = numberBox(QStringLiteral("edtRefreshRate"), QStringLiteral("Refresh interval in seconds"));
    lblRefreshSeconds = label(QStringLiteral("lblRefreshSeconds"), QStringLiteral("seconds"), nullptr);
    edtMinRowHeight = numberBox(QStringLiteral("edtMinRowHeight"),
                                QStringLiteral("Height of the grid line rows in the scheduler grid"));
    edtHTMLScheduleExportPath = new FolderEdit(QStringLiteral("edtHTMLScheduleExportPath"), this);
    edtHTMLScheduleExportPath->setToolTip(QStringLiteral("Path where the schedule will be exported to"));
    lblHTMLScheduleExportPath = label(QStringLiteral("lblHTMLScheduleExportPath"),
                                      QStringLiteral("HTML schedule export path:"), edtHTMLScheduleExportPath);
    chkAutoExportHTMLSchedule =
        checkBox(QStringLiteral("chkAutoExportHTMLSchedule"), QStringLiteral("Auto export every"),
                 QStringLiteral("Aautomatically export schedule to HTML file"), this);
    edtExportRate = numberBox(QStringLiteral("edtExportRate"), QStringLiteral("Export interval in seconds"));
    lblExportSeconds = label(QStringLiteral("lblExportSeconds"), QStringLiteral("seconds"), nullptr);
    connect(chkAutoRefresh, &QCheckBox::clicked, this, &TfrmConfig::chkAutoRefreshClick);
    connect(chkAutoExportHTMLSchedule, &QCheckBox::clicked, this, &TfrmConfig::chkAutoExportHTMLScheduleClick);

    auto* options = new QGridLayout(grpSchedulerOptions);
    options->addWidget(chkAutoRefresh, 0, 0);
    options->addWidget(edtRefreshRate, 0, 1);
    options->addWidget(lblRefreshSeconds, 0, 2);
    options->addWidget(label(QStringLiteral("lblMinRowHeight"), QStringLiteral("Min row height:"), edtMinRowHeight), 1,
                       0);
    options->addWidget(edtMinRowHeight, 1, 1);
    // The path label and box span four columns, each on its own row.
    options->addWidget(lblHTMLScheduleExportPath, 2, 0, 1, 4);
    options->addWidget(edtHTMLScheduleExportPath, 3, 0, 1, 4);
    options->addWidget(chkAutoExportHTMLSchedule, 4, 0);
    options->addWidget(edtExportRate, 4, 1);
    options->addWidget(lblExportSeconds, 4, 2);
    options->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(tsSchedule);
    layout->addWidget(grpAppointmentTimePeriod);
    layout->addWidget(grpSchedulerOptions);
    layout->addStretch();
    return tsSchedule;
}

QWidget* TfrmConfig::buildGeneralPage() {
    tsGeneral = new QWidget(this);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    SetHelpTopic(tsGeneral, HelpTopic::OptionsGeneral);

    grpDataOptions = group(QStringLiteral("grpDataOptions"), QStringLiteral("Data options"), tsGeneral);
    diredtDataPath = new FolderEdit(QStringLiteral("diredtDataPath"), this);
    diredtDataPath->setToolTip(QStringLiteral("Path where data files are stored"));
    auto* data = new QVBoxLayout(grpDataOptions);
    data->addWidget(label(QStringLiteral("lblDataPath"), QStringLiteral("Data Location:"), diredtDataPath));
    data->addWidget(diredtDataPath);

    grpSecurityOptions = group(QStringLiteral("grpSecurityOptions"), QStringLiteral("Security options"), tsGeneral);
    chkEnableSecurity = checkBox(QStringLiteral("chkEnableSecurity"), QStringLiteral("Enable Security"),
                                 QStringLiteral("Turn on security features"), this);
    (new QVBoxLayout(grpSecurityOptions))->addWidget(chkEnableSecurity);

    grpProgramOptions = group(QStringLiteral("grpProgramOptions"), QStringLiteral("Program options"), tsGeneral);
    chkShowTipsAtStartUp = checkBox(QStringLiteral("chkShowTipsAtStartUp"), QStringLiteral("Show tips at start up"),
                                    QStringLiteral("Show helpful tips on program start"), this);
    edtFont = new QLineEdit(this);
    edtFont->setObjectName(QStringLiteral("edtFont"));
    // Read-only: the font changes only through btnFont.
    edtFont->setReadOnly(true);
    edtFont->setToolTip(QStringLiteral("The font used in the scheduler grid"));
    btnFont = new QToolButton(this);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    btnFont->setText(QStringLiteral("..."));
    btnFont->setToolTip(QStringLiteral("Change Font"));
    connect(btnFont, &QToolButton::clicked, this, &TfrmConfig::btnFontClick);
    auto* program = new QGridLayout(grpProgramOptions);
    program->addWidget(chkShowTipsAtStartUp, 0, 0, 1, 3);
    program->addWidget(label(QStringLiteral("lblFont"), QStringLiteral("Font:"), edtFont), 1, 0);
    program->addWidget(edtFont, 1, 1);
    program->addWidget(btnFont, 1, 2);
    cboLanguage = new QComboBox(this);
    cboLanguage->setObjectName(QStringLiteral("cboLanguage"));
    cboLanguage->setProperty("tag", -1);  // the languages' own names
    cboLanguage->setToolTip(QStringLiteral("The language of every window and message, from the next start"));
    program->addWidget(label(QStringLiteral("lblLanguage"), QStringLiteral("Language:"), cboLanguage), 2, 0);
    program->addWidget(cboLanguage, 2, 1, 1, 2);

    auto* layout = new QVBoxLayout(tsGeneral);
    layout->addWidget(grpDataOptions);
    layout->addWidget(grpSecurityOptions);
    layout->addWidget(grpProgramOptions);
    layout->addStretch();
    return tsGeneral;
}

void TfrmConfig::FormCreate() {
    // Translation runs before LoadOptions and fillControls, with the language m_config held when
    // the dialog was created.
    translate();
    try {
        m_config.LoadOptions();
    } catch (const AppError& error) {
        // A mistyped time in the shared file: the dialog shows what could be read, and OK mends it.
        warn(error.message());
    }
    fillControls();
    // m_shown is the baseline for copying only changed values after a switch to another data
    // folder.
    m_shown = sharedValuesOfControls();
    applyEnablingRules();
    // The dialog previews the configured font; FontDialog1Apply changes the preview later.
    setFont(m_config.Font);
}

// The dialog's texts from the language file of the data folder, unless the language is English.
void TfrmConfig::translate() {
    // An exact, case-sensitive match; any other name looks for a language file.
    if (m_config.Language == QLatin1String("English")) return;
    TLocalizer* localizer = m_config.Localizer();
    // The language "Deutsch" gives DataPath + "Languages/Deutsch.lng"; fileName() keeps only the
    // part of the name after the last '/'.
    localizer->LanguageFile = m_config.DataPath + QStringLiteral("Languages/") +
                              QFileInfo(m_config.Language).fileName() + QStringLiteral(".lng");
    try {
        localizer->TranslateForm(this);
    } catch (const AppError& error) {
        warn(error.message());
    }
}

void TfrmConfig::fillControls() {
    cedtStart->setTime(m_config.StartTime);
    cedtEnd->setTime(m_config.EndTime);
    edtInc->setText(QString::number(m_config.SchedInterval));
    chkAutoRefresh->setChecked(m_config.AutoRefresh);
    edtRefreshRate->setText(QString::number(m_config.RefreshRate));
    edtMinRowHeight->setText(QString::number(m_config.MinRowHeight));
    edtHTMLScheduleExportPath->setText(m_config.HTMLSchedulePath);
    chkAutoExportHTMLSchedule->setChecked(m_config.AutoExport);
    edtExportRate->setText(QString::number(m_config.ExportRate));
    diredtDataPath->setText(m_config.DataPath);
    chkEnableSecurity->setChecked(m_config.Security);
    chkShowTipsAtStartUp->setChecked(m_config.ShowTips);
    FontDialogFont = m_config.Font;
    FontDialogColor = m_config.FontColor;
    edtFont->setText(FontDialogFont.family());
    cboLanguage->clear();
    // A saved language that is not among those found is added, so the box can still show it.
    cboLanguage->addItems(AvailableLanguages(m_config));
    if (cboLanguage->findText(m_config.Language) < 0) cboLanguage->addItem(m_config.Language);
    cboLanguage->setCurrentText(m_config.Language);
}

void TfrmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is brought to the front and focused each time it is shown.
    raise();
    activateWindow();
    PageControl1->setCurrentWidget(tsSchedule);
}

// Each rate box and its seconds label follow their check box; the export path and its label follow
// auto export too.
void TfrmConfig::applyEnablingRules() {
    const bool refresh = chkAutoRefresh->isChecked();
    edtRefreshRate->setEnabled(refresh);
    lblRefreshSeconds->setEnabled(refresh);
    const bool exportOn = chkAutoExportHTMLSchedule->isChecked();
    edtExportRate->setEnabled(exportOn);
    lblExportSeconds->setEnabled(exportOn);
    lblHTMLScheduleExportPath->setEnabled(exportOn);
    edtHTMLScheduleExportPath->setEnabled(exportOn);
}

void TfrmConfig::chkAutoRefreshClick() { applyEnablingRules(); }

void TfrmConfig::chkAutoExportHTMLScheduleClick() { applyEnablingRules(); }

void TfrmConfig::NumberBoxExit(QLineEdit* box) {
    try {
        box->setText(QString::number(absoluteInteger(box->text())));
    } catch (const AppError& error) {
        warn(error.message());
    }
}

void TfrmConfig::TimeExit() {
    // Only warns; the times stay as entered, and OK checks their order again.
    if (cedtEnd->time() < cedtStart->time())
        warn(QStringLiteral("Cannot have a start time earlier than the end time."));
}

void TfrmConfig::btnFontClick() {
    prompts().chooseFontWithApply(this, FontDialogFont, FontDialogColor, QString(),
                                  [this](const QFont& font) { FontDialog1Apply(font); });
    edtFont->setText(FontDialogFont.family());
}

// A preview of the face: the window keeps its text size and takes the chosen face and style.
void TfrmConfig::FontDialog1Apply(const QFont& font) {
    // An empty family gives no face to show, so the preview is left as it is.
    if (font.family().isEmpty()) return;
    QFont preview = font;
    // The dialog keeps its current size in whichever unit it uses: points when positive, else
    // pixels.
    if (this->font().pointSizeF() > 0)
        preview.setPointSizeF(this->font().pointSizeF());
    else
        preview.setPixelSize(this->font().pixelSize());
    setFont(preview);
}

void TfrmConfig::HelpBtnClick() { ShowHelpTopic(HelpTopic::Options); }

void TfrmConfig::OKBtnClick() {
    // When a rights check is set and fails, the dialog closes as cancelled with nothing saved.
    if (m_rightsCheck && !m_rightsCheck()) {
        warn(QStringLiteral("Only an administrator may change the options while security is on. Nothing was saved."));
        reject();
        return;
    }
    // Number boxes are normalised first, so rowHeightAccepted reads the cleaned text; either
    // failure keeps the dialog open.
    if (!normaliseNumberBoxes() || !rowHeightAccepted()) return;
    if (cedtEnd->time() < cedtStart->time()) {
        warn(QStringLiteral("The schedule Start Time cannot be later than the End Time."));
        PageControl1->setCurrentWidget(tsSchedule);
        return;
    }
    // Another data folder has shared settings of its own, loaded on the way there: only what the
    // user changed here goes over them, and their file is left alone when nothing was.
    const bool otherFolder = changeDataFolder();
    // checkExportFolder only warns; OK carries on and the path is saved as entered.
    checkExportFolder();
    const bool sharedChanged = copyControlsToSettings(otherFolder);
    // Shared options are saved when the folder stays the same, or in a new folder only when the
    // user changed a shared value.
    saveSettings(!otherFolder || sharedChanged);
    accept();
}

// Enter inside a number box reaches OK before the box is left: every box is read the way leaving
// it would have, so that no half-copied settings remain when one of them cannot be read.
bool TfrmConfig::normaliseNumberBoxes() {
    // The boxes are checked in a fixed order. The first one that fails takes focus and stops the
    // loop, while boxes before it stay normalised.
    for (QLineEdit* box : {edtInc, edtRefreshRate, edtMinRowHeight, edtExportRate}) {
        try {
            box->setText(QString::number(absoluteInteger(box->text())));
        } catch (const AppError& error) {
            warn(error.message());
            PageControl1->setCurrentWidget(tsSchedule);
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    return true;
}

// A row height of 0 (what a text without digits reads as, too) would leave the board's rows
// unreadable on every workstation.
bool TfrmConfig::rowHeightAccepted() {
    // After normalisation, every box holds a non-negative number, so only a height of 0 fails
    // here.
    if (ExtractInteger(edtMinRowHeight->text()) > 0) return true;
    warn(QStringLiteral("Min row height must be a number of pixels greater than 0."));
    PageControl1->setCurrentWidget(tsSchedule);
    edtMinRowHeight->setFocus();
    edtMinRowHeight->selectAll();
    return false;
}

bool TfrmConfig::changeDataFolder() {
    const QString newPath = diredtDataPath->text();
    // An emptied box names no folder at all: the data folder stays as it is.
    if (newPath.isEmpty()) return false;
    // The same folder is never reloaded; it only brings a warning when it is no longer a
    // directory.
    if (newPath == m_config.DataPath) {
        if (!QFileInfo(newPath).isDir()) {
            warn(TranslateText(QStringLiteral("%1 is not a valid data path.")).arg(newPath));
            diredtDataPath->selectAll();
            PageControl1->setCurrentWidget(tsGeneral);
        }
        return false;
    }
    // A missing folder or one without a database prompts for a copy; after a refused or failed
    // copy, the folder is still taken.
    if (!QFileInfo(newPath).isDir() || !DatabaseExists(newPath)) {
        const QString question = TranslateText(QStringLiteral("There are no data tables in %1 Copy data there now?")).arg(newPath);
        if (ConfirmMessage(question, mb::MB_YESNO) == mb::IDYES && !copyDataFiles(newPath))
            warn(TranslateText(QStringLiteral("Could not copy every data file to %1.")).arg(newPath));
        if (!DatabaseExists(newPath))
            warn(TranslateText(QStringLiteral("There is no database in %1. The board will be empty until a database is there."))
                     .arg(newPath));
    }
    // m_config switches to the new folder first, so LoadOptions reads that folder's shared
    // settings.
    m_config.UseDataPath(newPath);
    // The folder's own shared settings, also when its database cannot be opened; a problem with
    // them is told by the connection, which reads them again.
    try {
        m_config.LoadOptions();
    } catch (const AppError&) {
    }
    // The reconnect comes after the options load, so it sees the new folder's settings.
    if (m_connectToDB) m_connectToDB();
    return true;
}

// The files of the data folder (not its sub-folders). The database goes through copyDatabase, as
// one consistent snapshot while other workstations write; its journal is never copied.
bool TfrmConfig::copyDataFiles(const QString& folder) {
    // mkpath creates missing parents too; if that fails, nothing is copied.
    if (!QDir().mkpath(folder)) return false;
    const QString target = withSeparator(folder);
    const QDir source(m_config.DataPath);
    bool copied = true;
    // Hidden and system files are included; directories are not.
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool database = name.compare(QStringLiteral("presenzo.mdb"), Qt::CaseInsensitive) == 0;
        if (name.startsWith(QStringLiteral("presenzo.mdb-"), Qt::CaseInsensitive)) continue;
        if (!database) {
            // The call comes before && copied, so every file is still tried after a failure.
            copied = CopyOneFile(source.filePath(name), target + name, true) && copied;
            continue;
        }
        try {
            // Without copyDatabase, the database counts as not copied and is reported like any
            // other copy error.
            if (!m_copyDatabase) throw FileError(QStringLiteral("no way to copy the database"));
            m_copyDatabase(source.filePath(name), target + name);
        } catch (const AppError& error) {
            warn(error.message());
            copied = false;
        }
    }
    return copied;
}

void TfrmConfig::checkExportFolder() {
    const QString folder = edtHTMLScheduleExportPath->text();
    if (folder.isEmpty()) return;
    // The folder is created if possible, so only a path that cannot be made a directory brings a
    // warning.
    QDir().mkpath(folder);
    if (QFileInfo(folder).isDir()) return;
    warn(TranslateText(QStringLiteral("%1 is not a valid path.")).arg(folder));
    edtHTMLScheduleExportPath->selectAll();
    PageControl1->setCurrentWidget(tsSchedule);
}

TfrmConfig::SharedValues TfrmConfig::sharedValuesOfControls() const {
    SharedValues values;
    values.StartTime = cedtStart->time();
    values.EndTime = cedtEnd->time();
    // The numbers are read as the boxes show them, already normalised by OK.
    values.SchedInterval = ExtractInteger(edtInc->text());
    values.MinRowHeight = ExtractInteger(edtMinRowHeight->text());
    // The path is compared and stored with a trailing '/'.
    values.HTMLSchedulePath = withSeparator(edtHTMLScheduleExportPath->text());
    values.AutoRefresh = chkAutoRefresh->isChecked();
    values.RefreshRate = ExtractInteger(edtRefreshRate->text());
    values.AutoExport = chkAutoExportHTMLSchedule->isChecked();
    values.ExportRate = ExtractInteger(edtExportRate->text());
    values.Security = chkEnableSecurity->isChecked();
    values.Language = cboLanguage->currentText();
    values.Font = FontDialogFont;
    values.FontColor = FontDialogColor;
    return values;
}

// Every shared value, or only those the user changed from what the dialog showed; true when any
// of them was changed.
bool TfrmConfig::copyControlsToSettings(bool onlyChanged) {
    const SharedValues edited = sharedValuesOfControls();
    bool changed = false;
    // take marks a field changed when shown and edited differ, using only operator==. It copies
    // the edited value when it differs or when onlyChanged is false. With onlyChanged true and
    // only EndTime edited, only m_config.EndTime is overwritten, and the rest keep the new
    // folder's values.
    const auto take = [&](auto& field, const auto& shown, const auto& value) {
        const bool differs = !(shown == value);
        changed = changed || differs;
        if (differs || !onlyChanged) field = value;
    };
    take(m_config.StartTime, m_shown.StartTime, edited.StartTime);
    take(m_config.EndTime, m_shown.EndTime, edited.EndTime);
    take(m_config.SchedInterval, m_shown.SchedInterval, edited.SchedInterval);
    take(m_config.MinRowHeight, m_shown.MinRowHeight, edited.MinRowHeight);
    take(m_config.HTMLSchedulePath, m_shown.HTMLSchedulePath, edited.HTMLSchedulePath);
    take(m_config.AutoRefresh, m_shown.AutoRefresh, edited.AutoRefresh);
    take(m_config.RefreshRate, m_shown.RefreshRate, edited.RefreshRate);
    take(m_config.AutoExport, m_shown.AutoExport, edited.AutoExport);
    take(m_config.ExportRate, m_shown.ExportRate, edited.ExportRate);
    take(m_config.Security, m_shown.Security, edited.Security);
    take(m_config.Language, m_shown.Language, edited.Language);
    take(m_config.Font, m_shown.Font, edited.Font);
    take(m_config.FontColor, m_shown.FontColor, edited.FontColor);
    // The data path and ShowTips are not shared values, so they are always taken.
    if (!diredtDataPath->text().isEmpty()) m_config.UseDataPath(diredtDataPath->text());
    m_config.ShowTips = chkShowTipsAtStartUp->isChecked();
    return changed;
}

void TfrmConfig::saveSettings(bool shared) {
    if (shared) m_config.SaveOptions();
    // Machine and user options are saved every time; only the shared file depends on the flag.
    m_config.SaveMachineOptions();
    m_config.SaveUserOptions();
    // Notices the config gathered while saving are shown after all saves, warnings with a warning
    // icon.
    for (const SettingsNotice& notice : m_config.TakeNotices())
        prompts().messageBox(this, notice.text, notice.caption, notice.warning ? mb::MB_ICONWARNING : mb::MB_OK);
}

void TfrmConfig::warn(const QString& text) {
    prompts().messageBox(this, text, QStringLiteral("Warning"), mb::MB_ICONWARNING);
}
