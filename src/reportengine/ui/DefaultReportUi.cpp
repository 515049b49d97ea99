// The one place where the engine shows Qt's standard dialogs; everything else asks reportUi().
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "reportengine/ui/ReportUi.h"

namespace reportengine {

namespace {

// Implements ReportUi with Qt's standard dialogs; it is used whenever no other ReportUi is
// installed.
class DefaultReportUi : public ReportUi {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                         const QString& filter) override {
        // With DontConfirmOverwrite, the dialog doesn't ask before an existing file is picked.
        return QFileDialog::getSaveFileName(parent, caption, suggestedName, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }

    void message(QWidget* parent, const QString& caption, const QString& text) override {
        QMessageBox::warning(parent, caption, text);
    }

    bool choosePrinter(QWidget* parent, QPrinter& printer, int pageCount) override {
        QPrintDialog dialog(&printer, parent);
        // Pages run from 1 to pageCount. A page range may be chosen, but not the current page.
        dialog.setMinMax(1, pageCount);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    }
};

DefaultReportUi& defaultUi() {
    static DefaultReportUi ui;
    return ui;
}

ReportUi* g_ui = nullptr;

}  // namespace

// Returns the installed ui if one is set, else the default, which is built on first use.
ReportUi& reportUi() { return g_ui ? *g_ui : defaultUi(); }

// The pointer is stored as given and not owned; passing null brings back the default.
void setReportUi(ReportUi* ui) { g_ui = ui; }

}  // namespace reportengine
