#pragma once

#include <QString>
#include <QVariant>

#include "data/ColumnKinds.h"

// How the values of an imported file are written, as the import wizard shows it: the order and
// separator of dates, the time separator, the decimal symbol, the words for true and false, and
// the century two-digit years fall in.
struct TImportFormat {
    QString dateOrder = QStringLiteral("MDY");  // "DMY", "YMD", ...
    QString dateSeparator;                      // empty: any one character between the parts
    QString timeSeparator = QStringLiteral(":");
    QString decimalSymbol = QStringLiteral(".");
    QString trueLiteral = QStringLiteral("TRUE");
    QString falseLiteral = QStringLiteral("FALSE");
    // A two-digit year yy is the year from CenturyStart to CenturyStart + 99 that ends in yy. The
    // default is the window spreadsheet programs use: 30 to 99 are 1930 to 1999, 00 to 29 2000 to 2029.
    int centuryStart = 1930;

    // The format the program's own CSV export writes in: its short date format, the locale's time
    // separator and decimal symbol, True and False.
    static TImportFormat OfProgram();
};

// The value to store for one field of an imported file in a column of Kind. Text keeps every
// character (leading and trailing blanks too); a text that the export marked with a leading
// apostrophe so that spreadsheets show it as text (' before =, +, -, @, Tab or CR, after any
// apostrophes of its own) loses that one apostrophe. A null Field (an empty field without quotes)
// is NULL in every column; an empty field stores NULL except in text columns, where a quoted
// empty field is the empty text. Throws ConversionError naming the value and the format expected.
QVariant ImportValue(const QString& Field, ColumnKind Kind, const TImportFormat& Format);

// A text as the export writes it into a CSV file: texts a spreadsheet would read as a formula get
// a leading apostrophe (ImportValue takes it off again).
QString TextForSpreadsheet(const QString& Text);
