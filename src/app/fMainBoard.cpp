/*
 * Builds the board area of the main window and keeps it in step with the database. A BoardModel is
 * shown by a BoardView, with a caption bar and a connection-error bar above it; the error bar
 * offers to choose a data folder or create a database. RefreshControls applies the configuration
 * (fonts, timers, slot layout, column widths), then refills the employee finder and reloads the
 * rows, and it runs again whenever the data module reports a connection. Reloads read rows for the
 * current view (employees or resources) and keep the scroll position. LoadingGrid is set during a
 * reload so that SaveRowStatus writes nothing while the model is being refilled.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/WindowPlacement.h"
#include "app/fMain.h"
#include "board/BoardModel.h"
#include "board/BoardStore.h"
#include "board/BoardView.h"
#include "data/DataFns.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Messages.h"
#include "util/Prompts.h"
#include "widgets/Ribbon.h"

// The board's part of the main window: its layout, loading, saving and the finder.

void TForm1::buildCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName("pnlBoard");

    // The model starts with the layout its constructor gives it; RefreshControls replaces that
    // with the configured one.
    board = new BoardModel(*m_config, this);
    board->setObjectName("mdlBoard");
    grdBoard = new BoardView(central);
    grdBoard->setBoardModel(board);
    // These widths fit the model's starting columns. applyColumnWidths sets them again when the
    // column count or the font changes.
    grdBoard->applyDefaultColumnWidths();
    lblWillReturnAt = new SlotCaptionBar(grdBoard, central);
    // The bar is built without a parent, then moved into the central widget. It stays hidden until
    // showConnectionError shows it.
    pnlConnectionError = buildConnectionErrorBar();
    pnlConnectionError->setParent(central);
    pnlConnectionError->hide();

    connect(board, &BoardModel::rowEdited, this, &TForm1::SaveRowStatus);
    connect(board, &BoardModel::editRefused, this, &TForm1::showWarning);
    connect(cboEmployee, &QComboBox::editTextChanged, this, &TForm1::cboEmployeeChange);
    // The ribbon's buttons are looked up by object name, so they must already exist under these
    // names when this runs.
    connect(ribbon->findChild<QToolButton*>("btnRefresh"), &QToolButton::clicked, this, &TForm1::btnRefreshClick);
    connect(ribbon->findChild<QToolButton*>("btnEmployeeView"), &QToolButton::clicked, this,
            &TForm1::btnEmployeeViewClick);
    connect(ribbon->findChild<QToolButton*>("btnResourceView"), &QToolButton::clicked, this,
            &TForm1::btnResourceViewClick);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ribbon);
    layout->addWidget(pnlConnectionError);
    layout->addWidget(lblWillReturnAt);
    // The grid is the only widget with a stretch factor, so it takes all height the ribbon and the
    // two bars leave.
    layout->addWidget(grdBoard, 1);
    setCentralWidget(central);
}

QFrame* TForm1::buildConnectionErrorBar() {
    auto* bar = new QFrame;
    bar->setObjectName("pnlConnectionError");
    bar->setFrameShape(QFrame::StyledPanel);
    // The style sheet selects the frame by its object name, so the frame loses these colours if it
    // is renamed.
    bar->setStyleSheet(
        QStringLiteral("QFrame#pnlConnectionError { background: #fff4ce; border: 1px solid #e0c060; }"
                       "QFrame#pnlConnectionError QLabel { color: #4a3b00; }"));
    lblConnectionError = new QLabel(bar);
    lblConnectionError->setObjectName("lblConnectionError");
    lblConnectionError->setWordWrap(true);
    lblConnectionError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* choose = new QPushButton(tr("Choose &data folder..."), bar);
    choose->setObjectName("btnChooseDataFolder");
    auto* create = new QPushButton(tr("Create &new database"), bar);
    create->setObjectName("btnCreateDatabase");
    connect(choose, &QPushButton::clicked, this, &TForm1::btnChooseDataFolderClick);
    connect(create, &QPushButton::clicked, this, &TForm1::btnCreateDatabaseClick);

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 6, 10, 6);
    // The label takes the spare width, which pushes the two buttons to the right edge.
    layout->addWidget(lblConnectionError, 1);
    layout->addWidget(choose);
    layout->addWidget(create);
    return bar;
}

void TForm1::setDataModule(TDM* dm) {
    m_dm = dm;
    if (!dm) return;
    // Each successful connection hides the error bar and runs the full refresh, which reloads both
    // the finder and the board.
    connect(dm, &TDM::Connected, this, [this] {
        hideConnectionError();
        RefreshControls();
    });
    connect(dm, &TDM::Warning, this, &TForm1::showWarning);
}

void TForm1::showConnectionError(const QString& text) {
    lblConnectionError->setText(text);
    pnlConnectionError->show();
}

void TForm1::showConnectionFailure() {
    if (!m_dm) return;
    QString text = m_dm->ErrorMsg;
    // The detail goes on its own line after trimming; e.g. ErrorMsg "Cannot open" with detail "
    // file locked\n" gives "Cannot open\nfile locked".
    if (!m_dm->ErrorDetail.isEmpty()) text += QStringLiteral("\n") + m_dm->ErrorDetail.trimmed();
    showConnectionError(text);
}

void TForm1::hideConnectionError() { pnlConnectionError->hide(); }

void TForm1::RefreshControls() {
    setFont(m_config->Font);
    grdBoard->setFont(m_config->Font);
    grdBoard->setRowHeight(m_config->MinRowHeight);
    // RefreshRate and ExportRate are in seconds; e.g. 60 becomes a 60000 ms interval.
    Timer1->setInterval(m_config->RefreshRate * 1000);
    m_config->AutoRefresh ? Timer1->start() : Timer1->stop();
    tmrSaveHTMLSchedule->setInterval(m_config->ExportRate * 1000);
    m_config->AutoExport ? tmrSaveHTMLSchedule->start() : tmrSaveHTMLSchedule->stop();

    const SlotLayout layout(m_config->StartTime, m_config->EndTime, m_config->SchedInterval);
    // Widths are reset only when the column count changes or the font differs from the last
    // layout. For example, a new end time or interval that adds slot columns resets them, while
    // changing only the clock style does not.
    const bool relayout = layout.ColumnCount() != board->columnCount() || m_config->Font != m_layoutFont;
    // This is stored before applyColumnWidths so that the next call compares against the font used
    // now.
    m_layoutFont = m_config->Font;
    // setLayout resets the model and drops slot ticks that fall outside the new layout.
    board->setLayout(layout, Is24HourClock());
    // The form caches these column positions because they move with the number of slot columns.
    cTimeLeftCol = layout.TimeLeftCol();
    cDateCol = layout.DateCol();
    cCommentCol = layout.CommentCol();
    if (relayout) applyColumnWidths();
    lblWillReturnAt->update();

    // The finder is filled first, then the rows. Both steps return at once when no database is
    // open.
    refillFinder();
    LoadBoard();
}

// Built-in widths for a new column layout, then the user's saved widths when they were saved for
// a board with the same columns.
void TForm1::applyColumnWidths() {
    grdBoard->applyDefaultColumnWidths();
    if (!m_config->LoadGridSizes) return;
    try {
        // Saved widths apply only when the section holds exactly one key per column. For example,
        // 12 saved keys against 13 columns keeps the defaults set above.
        if (IniFile(m_config->UserIniFile).keys(TConfig::MainGridSection).size() == board->columnCount())
            LoadGridColumnWidths(grdBoard->horizontalHeader(), m_config->UserIniFile, TConfig::MainGridSection);
    } catch (const AppError& error) {
        // If the settings file cannot be read, the user gets a warning and the default widths
        // stay.
        showWarning(error.message());
    }
}

void TForm1::refillFinder() {
    if (!m_dm || !m_dm->IsOpen()) return;
    try {
        TNameList names;
        GetEmployeeList(*m_dm, names, false);
        const QString typed = cboEmployee->currentText();
        // Signals are blocked so that clearing and refilling do not fire cboEmployeeChange and
        // move the highlight. The text the user had typed is put back before signals return.
        cboEmployee->blockSignals(true);
        cboEmployee->clear();
        // Each name keeps its Id as item data.
        for (const NameListItem& item : names) cboEmployee->addItem(item.Name, item.Id);
        cboEmployee->setEditText(typed);
        cboEmployee->blockSignals(false);
    } catch (const AppError& error) {
        showWarning(error.message());
    }
}

void TForm1::LoadBoard() { reloadBoard(false); }

bool TForm1::reloadBoard(bool fromTimer) {
    if (!m_dm || !m_dm->IsOpen()) return false;
    LoadingGrid = true;
    // The scroll position is read before the model reset, so the user's place survives the row
    // replacement.
    const int scrolledTo = grdBoard->verticalScrollBar()->value();
    // Updates must be turned back on at every exit; the catch block below does this as well.
    grdBoard->setUpdatesEnabled(false);
    QList<BoardRow> rows;
    try {
        rows = LoadBoardRows(*m_dm, m_view, board->layout(), board->rowCount());
    } catch (const AppError& error) {
        grdBoard->setUpdatesEnabled(true);
        LoadingGrid = false;
        // A timer that keeps failing (the data folder is away) says so once, not every minute.
        if (!fromTimer || !m_timedReloadFailed) showWarning(error.message());
        if (fromTimer) m_timedReloadFailed = true;
        return false;
    }
    board->setRows(std::move(rows));
    // The last selected index referred to the old rows, so it is forgotten.
    iLastSelRow = -1;
    grdBoard->verticalScrollBar()->setValue(scrolledTo);
    grdBoard->setUpdatesEnabled(true);
    LoadingGrid = false;
    // A successful load re-arms the warning for the next run of timer failures.
    m_timedReloadFailed = false;
    return true;
}

void TForm1::Timer1Timer() {
    // A reload would close the editor and lose what is being typed; the next tick catches up.
    if (grdBoard->isEditing() || m_reloading) return;
    // This flag stops a tick from starting a reload while another reload is still in progress.
    m_reloading = true;
    reloadBoard(true);
    m_reloading = false;
}

void TForm1::SaveRowStatus(int r) {
    // The handler ignores edits made during a load and row numbers outside the model. Otherwise it
    // passes the row, the current view and the layout to the free function of the same name.
    if (LoadingGrid || !m_dm || r < 0 || r >= board->rowCount()) return;
    try {
        ::SaveRowStatus(*m_dm, board->row(r), m_view, board->layout());
    } catch (const AppError& error) {
        showWarning(error.message());
    }
}

void TForm1::btnRefreshClick() { LoadBoard(); }

void TForm1::btnEmployeeViewClick() {
    // Switching the view reloads the board at once, so the rows match the new kind.
    m_view = BoardKind::Employees;
    LoadBoard();
}

void TForm1::btnResourceViewClick() {
    m_view = BoardKind::Resources;
    LoadBoard();
}

void TForm1::cboEmployeeChange(const QString& text) {
    // The highlight is cleared first, so text that no longer matches leaves no row marked.
    board->setHighlightedRow(-1);
    const QModelIndex found = board->findText(text);
    if (!found.isValid()) return;
    grdBoard->showCell(found);
    // The found row becomes the last selected row, and it is scrolled into view above.
    iLastSelRow = found.row();
    board->setHighlightedRow(found.row());
}

void TForm1::btnChooseDataFolderClick() {
    const QString folder = prompts().existingFolder(this, tr("Choose the data folder"), m_config->DataPath);
    // An empty result means the dialog was cancelled, and nothing changes.
    if (folder.isEmpty()) return;
    m_config->UseDataPath(folder);
    // If the machine options cannot be saved, the notices are shown and no reconnection is tried.
    if (!m_config->SaveMachineOptions()) return showSettingsNotices();
    // A successful connection hides the bar through the Connected signal; a failure puts the new
    // error text in the bar.
    if (m_dm && !m_dm->ConnectToDB()) showConnectionFailure();
}

void TForm1::btnCreateDatabaseClick() {
    // DataPath is joined with no separator, so it must already end in one.
    const QString path = m_config->DataPath + QStringLiteral("presenzo.mdb");
    if (QFileInfo::exists(path)) {
        const QString question =
            tr("%1 already exists but cannot be used as it is. Replace it with a new, empty database? "
               "The old file is kept as %1.bak.")
                .arg(QDir::toNativeSeparators(path));
        // Any answer but Yes leaves the existing file alone.
        if (ConfirmMessage(question, mb::MB_YESNO) != mb::IDYES) return;
        // The connection is closed first so that it no longer holds the file while it is renamed.
        if (m_dm) m_dm->CloseConnection();
        // Any earlier backup is removed first, because QFile::rename does not overwrite an
        // existing file.
        QFile::remove(path + QStringLiteral(".bak"));
        if (!QFile::rename(path, path + QStringLiteral(".bak"))) {
            showWarning(tr("Could not rename %1.").arg(QDir::toNativeSeparators(path)));
            return;
        }
    }
    try {
        // mkpath creates the data folder and any missing parents; it does nothing if they exist.
        QDir().mkpath(m_config->DataPath);
        CreateDatabaseFile(path);
    } catch (const AppError& error) {
        showWarning(error.message());
        return;
    }
    // The program then connects to the newly created file, and a failure is shown in the bar.
    if (m_dm && !m_dm->ConnectToDB()) showConnectionFailure();
}
