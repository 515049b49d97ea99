#pragma once

#include "reportengine/PreparedReport.h"

class QPrinter;
class QWidget;

namespace reportengine {

// Prints pages fromPage..toPage (counted from 1; 0 means from the first or to the last page).
void printPages(const PreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0);

// Asks for the printer and the page range through reportUi(), then prints. False when cancelled.
bool printWithDialog(const PreparedReport& report, QWidget* parent);

}  // namespace reportengine
