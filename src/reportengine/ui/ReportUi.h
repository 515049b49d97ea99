#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace reportengine {

// The engine's own questions to the user. The program replaces the default (Qt's standard dialogs)
// with one that goes through its own dialog service, and tests replace it with scripted answers.
class ReportUi {
public:
    virtual ~ReportUi() = default;
    // The file to write, or an empty text when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggestedName,
                                 const QString& filter) = 0;
    virtual void message(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Lets the user choose the printer, copies and page range; false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer, int pageCount) = 0;
};

// The hook in use; never null.
ReportUi& reportUi();
// Installs a replacement (not owned); nullptr brings back the default.
void setReportUi(ReportUi* ui);

}  // namespace reportengine
