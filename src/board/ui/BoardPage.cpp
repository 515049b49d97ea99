#include "board/ui/BoardPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "board/BoardModel.h"
#include "board/BoardPrintout.h"
#include "board/BoardStore.h"
#include "board/ChangeWatcher.h"
#include "board/HoursPage.h"
#include "board/ui/BoardPreview.h"
#include "board/ui/BoardPrinter.h"
#include "board/ui/BoardView.h"
#include "board/ui/ConnectionBar.h"
#include "board/ui/NewDatabaseDialog.h"
#include "data/Administration.h"
#include "data/ConnectionReport.h"
#include "data/DataFns.h"
#include "data/DatabaseFile.h"
#include "data/StartConnection.h"
#include "data/Store.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "reportengine/ui/ReportPreview.h"
#include "security/CommandRules.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Files.h"
#include "util/Messages.h"
#include "util/Prompts.h"
#include "widgets/GridColumnWidths.h"
#include "widgets/RibbonStyles.h"
#include "widgets/SettingsNotices.h"

namespace {
const QColor FinderMissPink(0xff, 0xd6, 0xd6);
}  // namespace

// A rate in seconds as a timer interval: below one second counts as one second (a zero interval
// would reload on every pass of the event loop), and a huge rate stays within what a timer holds.
int BoardPage::TimerIntervalMs(int seconds) {
    constexpr int MaxSeconds = std::numeric_limits<int>::max() / 1000;
    return std::clamp(seconds, 1, MaxSeconds) * 1000;
}

BoardPage::BoardPage(TConfig& config, QWidget* parent) : QWidget(parent), m_config(config) {
    setObjectName("pnlBoard");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    tmrSaveHTMLSchedule = new QTimer(this);
    tmrSaveHTMLSchedule->setObjectName("tmrSaveHTMLSchedule");
    tmrSaveHTMLSchedule->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &BoardPage::Timer1Timer);
    connect(tmrSaveHTMLSchedule, &QTimer::timeout, this, &BoardPage::tmrSaveHTMLScheduleTimer);
    watcher = new ChangeWatcher(
        [this]() -> std::optional<qint64> {
            if (!m_dm || !m_dm->IsOpen()) return std::nullopt;
            return m_dm->Store().DataVersion();
        },
        this);
    watcher->setObjectName("watcher");
    connect(watcher, &ChangeWatcher::changed, this, &BoardPage::followChange);

    board = new BoardModel(m_config, this);
    board->setObjectName("mdlBoard");
    grdBoard = new BoardView(this);
    grdBoard->setBoardModel(board);
    grdBoard->applyDefaultColumnWidths();
    grdBoard->viewport()->installEventFilter(this);
    grdBoard->horizontalHeader()->viewport()->installEventFilter(this);
    lblWillReturnAt = new SlotCaptionBar(grdBoard, this);
    pnlConnectionError = new ConnectionBar(this);
    pnlConnectionError->hide();

    cboEmployee = new QComboBox(this);
    cboEmployee->setObjectName("cboEmployee");
    cboEmployee->setEditable(true);
    cboEmployee->setInsertPolicy(QComboBox::NoInsert);
    cboEmployee->setMinimumWidth(180);

    connect(board, &BoardModel::rowEdited, this, &BoardPage::SaveRowStatus);
    connect(board, &BoardModel::editRefused, this, &BoardPage::showWarning);
    connect(board, &BoardModel::clickIgnored, this,
            [this] { QTimer::singleShot(1500, board, &BoardModel::clearChangedMarks); });
    connect(cboEmployee, &QComboBox::editTextChanged, this, &BoardPage::cboEmployeeChange);
    connect(pnlConnectionError->btnChooseDataFolder, &QPushButton::clicked, this, &BoardPage::btnChooseDataFolderClick);
    connect(pnlConnectionError->btnCreateDatabase, &QPushButton::clicked, this, &BoardPage::btnCreateDatabaseClick);
    connect(pnlConnectionError->btnRetry, &QPushButton::clicked, this, &BoardPage::btnRetryClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlConnectionError);
    layout->addWidget(lblWillReturnAt);
    layout->addWidget(grdBoard, 1);
}

void BoardPage::setDataModule(TDM* dm) {
    if (m_dm) disconnect(m_dm, nullptr, this, nullptr);
    m_dm = dm;
    if (!dm) return;
    connect(dm, &TDM::Connected, this, &BoardPage::hideConnectionError);
    connect(dm, &TDM::Warning, this, &BoardPage::showWarning);
}

// The rows came from a connection that is gone: none of them may be shown as current or changed.
void BoardPage::clearBoard() {
    m_loadedFromDatabase = false;
    board->setRows({});
    iLastSelRow = -1;
    cboEmployee->blockSignals(true);
    cboEmployee->clear();
    cboEmployee->blockSignals(false);
}

void BoardPage::applyStartLayout() {
    board->setLayout(SlotLayout(m_config.StartTime, m_config.EndTime, m_config.SchedInterval), Is24HourClock());
    grdBoard->applyDefaultColumnWidths();
    if (m_config.LoadGridSizes)
        LoadGridColumnWidths(grdBoard->horizontalHeader(), board->layout().ColumnKeys(), m_config.UserIniFile,
                             TConfig::MainGridSection);
    grdBoard->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void BoardPage::saveColumnWidths() const {
    SaveGridColumnWidths(grdBoard->ownColumnWidths(), board->layout().ColumnKeys(), m_config.UserIniFile,
                         TConfig::MainGridSection);
}

// One warning at a time: a box open already (its own event loop lets timers and further saves
// run) is not buried under more of the same.
void BoardPage::showWarning(const QString& text) {
    if (m_warningOpen) return;
    m_warningOpen = true;
    ShowMessageBox(text, mb::MB_ICONWARNING);
    m_warningOpen = false;
}

void BoardPage::showConnectionError(const QString& text) { pnlConnectionError->showText(text); }

void BoardPage::showConnectionFailure() {
    if (!m_dm) return;
    if (!m_dm->IsOpen()) clearBoard();
    pnlConnectionError->showReport(DescribeConnectionProblem(m_config, m_dm->Problem, m_dm->ErrorDetail));
}

void BoardPage::startConnecting(int totalWaitMs) {
    if (!m_dm) return;
    delete m_starting;
    m_starting = new StartConnection(*m_dm, this);
    m_starting->setTimes(totalWaitMs, StartConnection::DefaultTryMs, StartConnection::DefaultPauseMs);
    connect(m_starting, &StartConnection::waiting, this,
            [this] { pnlConnectionError->showWaiting(WaitingForDatabaseText(m_config)); });
    connect(m_starting, &StartConnection::finished, this, [this](bool connected) {
        if (!connected) showConnectionFailure();
        emit startFinished(connected);
    });
    m_starting->start();
}

void BoardPage::hideConnectionError() { pnlConnectionError->hide(); }

void BoardPage::RefreshControls() {
    // Taken before the font changes what the built-in widths are.
    const QHash<QString, int> widened = grdBoard->changedColumnWidths();
    board->setReadOnly(m_dm && m_dm->ReadOnly);
    grdBoard->setFont(m_config.Font);
    grdBoard->setRowHeight(m_config.MinRowHeight);
    Timer1->setInterval(TimerIntervalMs(m_config.RefreshRate));
    m_config.AutoRefresh ? Timer1->start() : Timer1->stop();
    tmrSaveHTMLSchedule->setInterval(TimerIntervalMs(m_config.ExportRate));
    m_config.AutoExport ? tmrSaveHTMLSchedule->start() : tmrSaveHTMLSchedule->stop();

    const SlotLayout layout(m_config.StartTime, m_config.EndTime, m_config.SchedInterval);
    const bool relayout = layout.ColumnCount() != board->columnCount() || m_config.Font != m_layoutFont;
    m_layoutFont = m_config.Font;
    board->setLayout(layout, Is24HourClock());
    cTimeLeftCol = layout.TimeLeftCol();
    cDateCol = layout.DateCol();
    cCommentCol = layout.CommentCol();
    if (relayout) applyColumnWidths(widened);
    lblWillReturnAt->update();

    if (refillFinder()) LoadBoard();
    watcher->start();
}

// Built-in widths for a new column layout, then the user's saved widths and the ones changed since,
// each for the columns that still exist.
void BoardPage::applyColumnWidths(const QHash<QString, int>& widened) {
    grdBoard->applyDefaultColumnWidths();
    if (m_config.LoadGridSizes) {
        try {
            LoadGridColumnWidths(grdBoard->horizontalHeader(), board->layout().ColumnKeys(), m_config.UserIniFile,
                                 TConfig::MainGridSection);
        } catch (const AppError& error) {
            showWarning(error.message());
        }
    }
    grdBoard->applyColumnWidths(widened);
}

// False when the database was too busy to read: the board would be no luckier just after.
bool BoardPage::refillFinder() {
    if (!m_dm || !m_dm->IsOpen()) return true;
    try {
        TNameList names;
        {
            const TStore::WaitLimit wait(m_dm->Store(), TStore::InteractiveWaitMs);
            GetEmployeeList(*m_dm, names, false);
        }
        const QString typed = cboEmployee->currentText();
        cboEmployee->blockSignals(true);
        cboEmployee->clear();
        for (const NameListItem& item : names) cboEmployee->addItem(item.Name, item.Id);
        cboEmployee->setEditText(typed);
        cboEmployee->blockSignals(false);
    } catch (const StoreBusyError&) {
        showWarning(DatabaseBusyText());
        return false;
    } catch (const AppError& error) {
        showWarning(error.message());
    }
    return true;
}

void BoardPage::LoadBoard() { reloadBoard(Reload::ByUser); }

bool BoardPage::reloadBoard(Reload kind) {
    if (!m_dm || !m_dm->IsOpen()) return false;
    if (m_rightsCheck) m_rightsCheck();
    LoadingGrid = true;
    const int scrolledTo = grdBoard->verticalScrollBar()->value();
    const QModelIndex current = grdBoard->currentIndex();
    const qint64 currentRecord = current.isValid() ? board->row(current.row()).RecordId : 0;
    // The counter before the read: a change that lands during the read is caught by the next look.
    const std::optional<qint64> version = watcher->look();
    grdBoard->setUpdatesEnabled(false);
    QList<BoardRow> rows;
    try {
        rows = LoadBoardRows(*m_dm, m_view, board->layout(), board->rowCount());
    } catch (const AppError& error) {
        grdBoard->setUpdatesEnabled(true);
        LoadingGrid = false;
        // A timer that keeps failing (the data folder is away) says so once, not every minute.
        const bool timed = kind != Reload::ByUser;
        if (kind != Reload::Quietly && (!timed || !m_timedReloadFailed)) showWarning(error.message());
        if (timed) m_timedReloadFailed = true;
        m_loadedFromDatabase = false;
        return false;
    }
    if (kind == Reload::ByChange || kind == Reload::Quietly) {
        if (!board->refreshRows(std::move(rows))) restoreCurrentCell(currentRecord, current.column());
        iLastSelRow = board->highlightedRow();
    } else {
        board->setRows(std::move(rows));
        iLastSelRow = -1;
    }
    grdBoard->verticalScrollBar()->setValue(scrolledTo);
    grdBoard->setUpdatesEnabled(true);
    LoadingGrid = false;
    m_timedReloadFailed = false;
    m_loadedFromDatabase = true;
    // A counter that could not be read (another workstation was writing) leaves the board behind
    // whatever the counter says next, so the next look reloads again.
    watcher->setSeen(version);
    return true;
}

// Puts the current cell back on its record after the rows were replaced, without opening an editor
// or scrolling.
void BoardPage::restoreCurrentCell(qint64 recordId, int col) {
    if (recordId <= 0 || col < 0) return;
    for (int r = 0; r < board->rowCount(); ++r) {
        if (board->row(r).RecordId != recordId) continue;
        const QAbstractItemView::EditTriggers triggers = grdBoard->editTriggers();
        grdBoard->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grdBoard->selectionModel()->setCurrentIndex(board->index(r, col), QItemSelectionModel::NoUpdate);
        grdBoard->setEditTriggers(triggers);
        return;
    }
}

void BoardPage::Timer1Timer() {
    // A reload would close the editor and lose what is being typed; the next tick catches up.
    if (grdBoard->isEditing() || m_reloading) return;
    m_reloading = true;
    reloadBoard(Reload::ByTimer);
    m_reloading = false;
}

void BoardPage::followChange() {
    if (grdBoard->isEditing() || m_mouseHeld || m_reloading || LoadingGrid) return;
    m_reloading = true;
    reloadBoard(Reload::ByChange);
    m_reloading = false;
}

bool BoardPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: m_mouseHeld = true; break;
        case QEvent::MouseButtonRelease:
            m_mouseHeld = static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
            break;
        case QEvent::Hide:
        case QEvent::FocusOut: m_mouseHeld = false; break;
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QString BoardPage::scheduleTable() const { return boardTable(*board); }

QString BoardPage::staffScheduleTable() {
    if (m_view == BoardKind::Employees) return scheduleTable();
    BoardModel staff(m_config);
    staff.setLayout(board->layout(), Is24HourClock());
    const TStore::WaitLimit wait(m_dm->Store(), TStore::InteractiveWaitMs);
    staff.setRows(LoadBoardRows(*m_dm, BoardKind::Employees, board->layout()));
    return boardTable(staff);
}

QString BoardPage::boardTable(const BoardModel& model) const {
    const RibbonLook look = RibbonStyles::lookFor(m_config.ComponentStyle);
    HtmlTableLook html;
    html.headerBackground = look.gridHeader;
    html.headerText = look.gridHeaderText;
    html.cellBackground = look.gridBase;
    html.cellText = look.gridText;
    html.headerFont = grdBoard->horizontalHeader()->font();
    html.cellFont = grdBoard->font();
    return BoardHtmlTable(model, html);
}

void BoardPage::tmrSaveHTMLScheduleTimer() {
    // A board that was not read from the open database would replace a good page with an empty one.
    if (!m_config.AutoExport || !m_dm || !m_dm->IsOpen() || !m_loadedFromDatabase) return;
    const ScheduleExportSettings settings{m_config.HTMLSchedulePath, m_config.DataPath, m_config.RefreshRate};
    // The schedule page always holds the staff; the resources, when they are shown, have a page of
    // their own beside it, so workstations showing different views write the same pages.
    QString warning = m_exporter.run(settings, [this] { return staffScheduleTable(); });
    if (m_view == BoardKind::Resources) {
        const QString resourcesWarning = m_resourcesExporter.run(
            settings, [this] { return scheduleTable(); }, ScheduleExporter::ResourcesPageName);
        if (warning.isEmpty()) warning = resourcesWarning;
    }
    if (!warning.isEmpty()) showWarning(warning);
}

// The hours page is written to a temporary file first; the user says where to keep it (the folder
// is remembered) and whether to open it.
void BoardPage::Hoursworkedreport1Click() {
    try {
        if (!m_dm) throw AppError(tr("The database is not open."));
        const QString page = WriteHoursWorkedPage(*m_dm, m_config.DataPath);
        const QString target = askWhereToSavePage();
        if (target.isEmpty()) return;
        if (QFile::exists(target)) QFile::remove(target);
        if (!QFile::copy(page, target)) throw AppError(tr("The page could not be saved as %1.").arg(target));
        if (ConfirmMessage(tr("The hours page was saved as %1.\r\n\r\nOpen it in the web browser now?")
                               .arg(QDir::toNativeSeparators(target)),
                           mb::MB_YESNO) != mb::IDYES)
            return;
        if (!platform::launcher().open(target))
            showWarning(tr("No web browser could be started to show %1.").arg(QDir::toNativeSeparators(target)));
    } catch (const AppError& error) {
        showWarning(error.message());
    }
}

QString BoardPage::askWhereToSavePage() {
    const QString folder = QFileInfo(m_config.LastHtmlPath).isDir() ? m_config.LastHtmlPath : m_config.UserDataPath;
    const QString target = prompts().saveFileName(window(), tr("Save Page as HTML"),
                                                  QDir(folder).filePath(tr("Hours Worked.html")),
                                                  tr("HTML files (*.html *.htm)"));
    if (target.isEmpty()) return {};
    m_config.LastHtmlPath = QFileInfo(target).absolutePath();
    m_config.SaveUserOptions();
    return target;
}

BoardPrintGrid BoardPage::printGrid() const {
    BoardPrintGrid grid;
    // The widths the columns were given: on paper the comments fill the page's width, not the window's.
    grid.columnWidths = grdBoard->ownColumnWidths();
    grid.rowHeight = grdBoard->verticalHeader()->defaultSectionSize();
    grid.pin = BoardPinPicture();
    grid.folderName = QDir(m_config.DataPath).dirName();
    grid.printed = platform::Now();
    return grid;
}

void BoardPage::AdvGlowButton1Click() {
    try {
        PrintBoardWithDialog(*board, printGrid(), window());
    } catch (const AppError& error) {
        showWarning(error.message());
    }
}

void BoardPage::AdvGlowButton6Click() {
    QPrinter printer(QPrinter::HighResolution);
    PrepareBoardPrinter(printer);
    const auto preview =
        BoardPreviewWindow(BoardPrintout(*board, printGrid(), PaperOf(printer.pageLayout())), window());
    preview->showModal();
}

// The rights as they stand now, read again: a level lowered or an employee deleted on another
// workstation, or security switched on there, stops the change before it is written.
bool BoardPage::mayChangeRowNow(int r) {
    if (!m_rightsCheck) return true;
    m_rightsCheck();
    return !board->isReadOnly() && MayChangeRow(SecurityStateOf(m_config), board->row(r).Name);
}

void BoardPage::SaveRowStatus(int r) {
    if (LoadingGrid || !m_dm || r < 0 || r >= board->rowCount()) return;
    if (!mayChangeRowNow(r)) {
        QTimer::singleShot(0, this, [this] { reloadBoard(Reload::Quietly); });
        return;
    }
    try {
        // A save waits a few seconds at most for another workstation's lock.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct RestoreCursor {
            ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
        } restore;
        const BoardRow& before = board->rowBeforeEdit();
        const bool shownIn = before.RecordId == board->row(r).RecordId && before.In;
        ::SaveRowStatus(*m_dm, board->row(r), m_view, board->layout(), shownIn);
    } catch (const AlreadyOutError& error) {
        // The other workstation's departure stands: the row shows it while the message says so.
        QTimer::singleShot(0, this, [this] { reloadBoard(Reload::Quietly); });
        showWarning(error.message());
    } catch (const RowGoneError& error) {
        // Deleted on another workstation: the board shows what the database holds now.
        showWarning(error.message());
        QTimer::singleShot(0, this, &BoardPage::LoadBoard);
    } catch (const AppError& error) {
        // Nothing was saved: the row shows again what the database holds, if it can be read.
        showWarning(error.message());
        QTimer::singleShot(0, this, [this] { reloadBoard(Reload::Quietly); });
    }
}

void BoardPage::showView(BoardKind view) {
    const bool otherView = view != m_view;
    m_view = view;
    LoadBoard();
    if (otherView) board->forgetChangesFromElsewhere();
}

void BoardPage::cboEmployeeChange(const QString& text) {
    board->setHighlightedRow(-1);
    const QModelIndex found = board->findText(text);
    showFinderMiss(!text.trimmed().isEmpty() && !found.isValid());
    if (!found.isValid()) return;
    grdBoard->showCell(found);
    iLastSelRow = found.row();
    board->setHighlightedRow(found.row());
}

// A name the board does not hold turns the finder's box pink and says so in its tool tip.
void BoardPage::showFinderMiss(bool missed) {
    if (cboEmployee->property("noMatch").toBool() == missed) return;
    cboEmployee->setProperty("noMatch", missed);
    QPalette palette = cboEmployee->lineEdit()->palette();
    palette.setColor(QPalette::Base, missed ? FinderMissPink : cboEmployee->palette().color(QPalette::Base));
    cboEmployee->lineEdit()->setPalette(palette);
    cboEmployee->setToolTip(missed ? tr("No name on the board matches") : QString());
}

void BoardPage::btnChooseDataFolderClick() {
    const QString folder = prompts().existingFolder(this, tr("Choose the data folder"), m_config.DataPath);
    if (folder.isEmpty()) return;
    m_config.UseDataPath(folder);
    if (!m_config.SaveMachineOptions()) return ShowSettingsNotices(m_config, this);
    connectAgain();
}

void BoardPage::btnRetryClick() { connectAgain(); }

void BoardPage::connectAgain() {
    if (!m_dm) return;
    delete m_starting;
    m_starting = nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = m_dm->ConnectToDB();
    QApplication::restoreOverrideCursor();
    if (!connected) showConnectionFailure();
}

// Offered only for a missing file or one that is no database of ours; the file is looked at again
// before anything is moved, so a file that has become usable, is locked or is open on another
// workstation stays where it is.
void BoardPage::btnCreateDatabaseClick() {
    QString path = DataSourceOf(m_config.ConnectionString);
    if (path.isEmpty()) path = m_config.DataPath + QStringLiteral("presenzo.mdb");
    if (QFileInfo::exists(path)) {
        const QString question =
            tr("%1 cannot be used as it is. Make a new, empty database in its place? The old "
               "file is kept as %2.")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(FreeBackupName(path)));
        if (ConfirmMessage(question, mb::MB_YESNO) != mb::IDYES) return;
    }
    NewDatabaseDialog account(this);
    if (account.exec() != QDialog::Accepted) return;
    if (m_dm) m_dm->CloseConnection();
    try {
        CreateNewDatabase(path, [&](const QString& newPath) {
            CreateDatabaseWithAdministrator(newPath, account.administratorName(), account.password());
        });
    } catch (const AppError& error) {
        showWarning(error.message());
        return;
    }
    // A new data folder gets what the program ships with: templates, reports, languages, settings.
    CopyMissingFiles(m_config.ShippedDataPath, m_config.DataPath, {QStringLiteral("presenzo.mdb")});
    connectAgain();
}
