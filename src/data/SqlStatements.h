#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statements of an SQL text as the store will run them one after another, found without
// running them: text constants, quoted names and comments never end a statement or count as words.
struct TSqlStatement {
    int line = 0;       // the line its first word stands on, from 1
    QStringList words;  // its words outside constants, names in quotes and comments, upper case
};

// Statements end at a semicolon outside constants and comments; a trigger's body stays in its
// statement. A text after the last semicolon is a statement of its own.
QList<TSqlStatement> SplitSqlStatements(const QString& Text);
