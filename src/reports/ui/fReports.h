#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "data/DataFns.h"
#include "reports/ReportBinding.h"
#include "reports/ReportCatalogue.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPrinter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TConfig;
class TDM;

// "Event Reporting": the catalogue of report templates in the reports folder, the date range, the
// employees or resources to report on and the sort order; prints, previews or e-mails the chosen
// template. Created by the main window's Reports command each time and shown modally.
class TfrmReports : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpTopic = 240;
    static constexpr int ReportingHelpTopic = 230;
    static constexpr int GettingStartedHelpTopic = 270;
    static constexpr int CustomReportingHelpTopic = 270;
    static constexpr int ReportDesignerHelpTopic = 250;

    // Opens a template in the report designer. The report designer (TfrmDesigner, open and save
    // folder ReportsPath) unless another is set; tests set their own, nullptr brings the real one back.
    using Designer = std::function<void(TReportBinding& Binding, QWidget* Owner)>;
    static void SetDesigner(Designer OpenDesigner);

    TfrmReports(TConfig& config, TDM& dm, QWidget* owner = nullptr);
    ~TfrmReports() override;

    TReportBinding& Binding() { return *m_binding; }

    // Window operations.
    void LoadReportTree();
    QString GetSelectedReportFile();
    void LoadFilterTree();
    void RunReport(TPrintType PrintType);
    void EditReport();

    // Handlers.
    void btnPrintSetupClick();
    void btnPrintReportClick() { RunReport(ptPrint); }
    void btnPreviewReportClick() { RunReport(ptPreview); }
    void btnEmailReportClick() { RunReport(ptEMail); }
    void btnRefreshReportlistClick() { LoadReportTree(); }
    void btnNewReportClick();
    void btnEditReportClick() { EditReport(); }
    void btnSetSortClick();
    void cboDateFilterTypeChange();
    void tvReportsChange();

    // The selected entries of the filter tree, in the order they were selected.
    QList<TFilterEntry> SelectedFilterEntries() const;

    QAction* btnPrintSetup = nullptr;
    QAction* btnPrintReport = nullptr;
    QAction* btnPreviewReport = nullptr;
    QAction* btnEmailReport = nullptr;
    QAction* btnRefreshReportlist = nullptr;
    QAction* btnNewReport = nullptr;
    QAction* btnEditReport = nullptr;
    QAction* AdvGlowButton1 = nullptr;
    QMenu* mnuHelp = nullptr;
    QTreeWidget* tvReports = nullptr;
    QGroupBox* grpFilters = nullptr;
    QComboBox* cboDateFilterType = nullptr;
    QDateEdit* dedtFrom = nullptr;
    QDateEdit* dedtTo = nullptr;
    QTreeWidget* tvFilters = nullptr;
    QLineEdit* edtSortBy = nullptr;
    QToolButton* btnSetSort = nullptr;

signals:
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildToolBar();
    QWidget* BuildFilters();
    QAction* AddCommand(const char* name, const QString& caption, const QString& hint, const QString& icon,
                        void (TfrmReports::*handler)());
    void BuildHelpMenu();
    void LoadNameLists();
    void AddReportEntries(QTreeWidgetItem* parent, const QList<TReportTreeEntry>& entries);
    bool IsFolderEntry(const QTreeWidgetItem* item) const;
    void RememberFilterSelection();
    QString SelectedTemplateForRun();
    void OpenDesigner();

    TConfig& m_config;
    TDM& m_dm;
    std::unique_ptr<TReportBinding> m_binding;
    std::unique_ptr<QPrinter> m_printer;
    TNameList m_employees;
    TNameList m_resources;
    QList<QTreeWidgetItem*> m_filterSelection;
};
