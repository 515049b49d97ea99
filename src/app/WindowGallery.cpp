/*
 * Builds a full program context (main window, data module with an open connection, report binding
 * and an empty design document) and keeps a table of named makers, one per window, each making its
 * window with the main window as parent. names() lists the table in order, make() runs the
 * matching maker, and window() either hands a made window to the caller's holder or returns the
 * gallery's own main window for "Form1". Makers capture references to the gallery's members, so
 * windows may only be made while the gallery lives.
 */
#include "app/WindowGallery.h"

#include <QWidget>

#include "app/CrashDialog.h"
#include "app/fMain.h"
#include "app/fSplash.h"
#include "board/ui/NewDatabaseDialog.h"
#include "data/fDM.h"
#include "datamanager/ui/FindReplaceDialog.h"
#include "datamanager/ui/fDataManager.h"
#include "datamanager/ui/fImportCSVADO.h"
#include "help/Tips.h"
#include "help/ui/About.h"
#include "help/ui/TipOfTheDay.h"
#include "messages/ui/fMessage.h"
#include "messages/ui/fMessages.h"
#include "reports/ReportBinding.h"
#include "reports/ui/fDesigner.h"
#include "reports/ui/fExpressionEditor.h"
#include "reports/ui/fFieldsDialog.h"
#include "reports/ui/fReports.h"
#include "reports/ui/fVariables.h"
#include "reportengine/designer/DesignDocument.h"
#include "reportengine/ui/ReportPreview.h"
#include "security/ui/fChangePassword.h"
#include "security/ui/fLogin.h"
#include "settings/Config.h"
#include "settings/ui/fConfig.h"
#include "updates/ui/fDownloadDialog.h"

namespace {
// Wraps a new window in a unique_ptr<QWidget>, which takes ownership, so each maker returns the
// table's one common type.
template <typename T>
std::unique_ptr<QWidget> Owned(T* window) {
    return std::unique_ptr<QWidget>(window);
}
}  // namespace

// The main window comes first because its settings are what the data module is built over.
WindowGallery::WindowGallery() : m_main(std::make_unique<TForm1>()) {
    TConfig& config = m_main->Config();
    m_dm = std::make_unique<TDM>(config);
    // The data module is given to the main window before it connects, so the board already holds
    // it.
    m_main->setDataModule(m_dm.get());
    m_dm->ConnectToDB();
    m_binding = std::make_unique<TReportBinding>(*m_dm);
    m_document = std::make_unique<reportengine::designer::DesignDocument>();
    TForm1* main = m_main.get();
    TDM& dm = *m_dm;
    TReportBinding& binding = *m_binding;
    // Lambdas capture config, dm, binding and main by reference or pointer and this for
    // m_document; all stay valid only until the destructor resets them.
    m_makers = {
        {"Form1", [] { return std::unique_ptr<QWidget>(); }},
        {"frmConfig", [&config, main] { return Owned(new TfrmConfig(config, [] {}, main)); }},
        {"frmLogin", [&config, &dm, main] { return Owned(new TfrmLogin(config, dm, main)); }},
        {"frmChangePassword", [&config, &dm, main] { return Owned(new TfrmChangePassword(config, dm, main)); }},
        {"frmMessage",
         [&config, &dm, main] {
             auto* window = new TfrmMessage(config, dm, main);
             window->Send = true;
             return Owned(window);
         }},
        {"frmMessages", [&config, &dm, main] { return Owned(new TfrmMessages(config, dm, main)); }},
        {"frmReports", [&config, &dm, main] { return Owned(new TfrmReports(config, dm, main)); }},
        {"frmFieldsDialog", [main] { return Owned(new TfrmFieldsDialog(main)); }},
        {"frmDesigner", [&binding, &config, main] { return Owned(new TfrmDesigner(binding, config.ReportsPath, main)); }},
        {"frmExpressionEditor",
         [main] {
             // An expression editor in Expression mode, with an empty text and an empty list.
             return Owned(new TfrmExpressionEditor(TfrmExpressionEditor::Mode::Expression, QString(), {}, main));
         }},
        {"frmVariables", [this, &dm, main] { return Owned(new TfrmVariables(*m_document, dm, main)); }},
        {"ReportPreview",
         [main] { return Owned(new reportengine::ReportPreview(reportengine::PreparedReport{}, main)); }},
        {"frmDataManager", [&config, &dm, main] { return Owned(new TfrmDataManager(config, dm, main)); }},
        {"FindDialog", [main] { return Owned(new TFindReplaceDialog(false, main)); }},
        {"ReplaceDialog", [main] { return Owned(new TFindReplaceDialog(true, main)); }},
        {"frmImportCSVADO", [&config, &dm, main] { return Owned(new TfrmImportCSVADO(config, dm, main)); }},
        {"frmDownloadDialog", [main] { return Owned(new TfrmDownloadDialog(main)); }},
        {"AboutBox", [&config, main] { return Owned(new TAboutBox(config.Font, main)); }},
        {"TipOfTheDay", [main] { return Owned(new TTipOfTheDayForm(TipTexts(), 1, true, main)); }},
        {"NewDatabaseDialog", [main] { return Owned(new NewDatabaseDialog(main)); }},
        {"CrashDialog", [main] { return Owned(new CrashDialog(QStringLiteral("Access violation"), main)); }},
        {"frmSplash", [] { return Owned(new TfrmSplash()); }},
    };
}

// Tear-down runs in dependency order: document and binding before the data module they are built
// over, and the main window is detached from the data module before it goes, so the board keeps no
// pointer to it.
WindowGallery::~WindowGallery() {
    m_document.reset();
    m_binding.reset();
    m_main->setDataModule(nullptr);
    m_dm.reset();
    m_main.reset();
}

// Names follow the table's order, so "Form1" comes first.
QStringList WindowGallery::names() const {
    QStringList names;
    for (const auto& maker : m_makers) names << maker.first;
    return names;
}

// First matching name wins; an unknown name and "Form1" both give an empty pointer.
std::unique_ptr<QWidget> WindowGallery::make(const QString& name) {
    for (const auto& maker : m_makers)
        if (maker.first == name) return maker.second();
    return {};
}

// For "frmLogin" the holder owns the new login window and its pointer is returned; for "Form1" the
// holder stays empty and the gallery's main window is returned; an unknown name gives null.
QWidget* WindowGallery::window(const QString& name, std::unique_ptr<QWidget>& holder) {
    holder = make(name);
    if (holder) return holder.get();
    return name == QLatin1String("Form1") ? static_cast<QWidget*>(m_main.get()) : nullptr;
}
