#pragma once

#include <QString>

// What a column holds, as the data manager and the import wizard act on it: generated ids are
// never written, yes/no columns get tick boxes, wide memos cannot be sorted, dates and times are
// shown and read in the user's formats.
enum class ColumnKind {
    Text,
    WideText,
    Memo,
    WideMemo,
    Date,
    Time,
    DateTime,
    TimeStamp,
    Boolean,
    AutoIncrement,
    Integer,
    Float,
    Unknown  // a computed column with no declared type
};

// The kind of a column from its declared type in the creation script ("VARCHAR(50)", "LONGTEXT",
// "DATETIME", ...). IsAutoIncrement marks the generated id.
ColumnKind ColumnKindOfDeclaredType(const QString& DeclaredType, bool IsAutoIncrement = false);

// Kinds whose values are written as quoted text in exports.
bool IsTextualKind(ColumnKind Kind);
