#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "reportengine/Report.h"

// The functions the program offers to report templates, in the order the designer lists them:
// WeekDayName, FormatTime, FormatDate, FormatCurr, FormatDec, FirstWord, HLTrim (category
// "Userfunctions") and SetParam (no category, no description).
QList<reportengine::FunctionInfo> UserFunctionDeclarations();

// Computes a call of a program function from a template; the name is compared without regard to
// letter case and an unknown name gives the empty text. Dates, times and numbers are written in
// the user's regional formats. FormatTime, FormatDate and WeekDayName throw
// reportengine::ReportError for an argument that is no date or time; WeekDayName of an empty date
// (null or blank) is the empty text.
QVariant frxReport1UserFunction(const QString& MethodName, const QVariantList& Params);

// The pieces, for the templates' sake and for tests.
QString FirstWord(const QString& Text);
QString HLTrim(const QString& Text, bool AddReturn);
QString FormatCurrency(double Amount);
QString FormatDecimal(double Amount);
