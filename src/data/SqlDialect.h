#pragma once

#include <QString>

struct sqlite3;

// The program and its users write SQL in the desktop database dialect the board has always used.
// TranslateToSqlite turns such a statement into SQLite's form; everything SQLite already reads the
// same way (brackets around names, :Name parameters, BETWEEN, REPLACE, date arithmetic on day
// counts) passes through unchanged:
//   DELETE * FROM t          -> DELETE FROM t
//   "text"                   -> 'text'   (double quotes delimit text constants, not names)
//   SELECT TOP n ...         -> SELECT ... LIMIT n   (at the end of that SELECT, sub-queries too)
// Text inside single quotes, brackets, back-quotes and comments is never touched.
QString TranslateToSqlite(const QString& Sql);

// Registers the dialect's functions on a connection: Format(value, pattern) renders a day count
// with a pattern such as "yyyy-mm-dd"; ElapsedHours(time_in, time_out) gives the hours that passed
// (ElapsedHours.h). Returns SQLite's result code.
int RegisterDialectFunctions(sqlite3* Db);

// Format(value, pattern) as the SQL function computes it: yyyy yy mmmm mmm mm m dddd ddd dd d
// hh h nn n ss s (m and mm right after an hour mean minutes); other characters are copied.
QString FormatDayCount(double Days, const QString& Pattern);
