#pragma once

#include <QString>

#include "util/Errors.h"
#include "util/Prompts.h"

// An application-modal message box; the caption follows the flags (16 "Stop", 32 "Question",
// 48 "Warning", 64 "Information", anything else none). Returns the mb::ID* code of the answer.
int ShowMessageBox(const QString& Text, int Flags);

// A question with caption "Confirmation", the given mb:: buttons and the question icon.
int ConfirmMessage(const QString& Text, int Buttons);

// "ADO Error i of n:", two carriage returns and the description of the last error; empty when
// there are no errors.
QString GetADOErrorText(const DbErrorList& errors);

// Shows GetADOErrorText as a warning when there is anything to show.
void ShowADOErrors(const DbErrorList& errors);
