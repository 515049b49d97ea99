/*
 * Sorts declared SQL column types into ColumnKind values by uppercase prefix and substring tests,
 * and tells which kinds are exported as text. The order of the tests decides the result wherever
 * one type name contains another's pattern.
 */
#include "data/ColumnKinds.h"

ColumnKind ColumnKindOfDeclaredType(const QString& DeclaredType, bool IsAutoIncrement) {
    if (IsAutoIncrement) return ColumnKind::AutoIncrement;
    // Case and surrounding blanks are ignored: " varchar(50)" becomes "VARCHAR(50)" and gives
    // WideText.
    const QString type = DeclaredType.trimmed().toUpper();
    if (type.isEmpty()) return ColumnKind::Unknown;
    // Tested before the memo and text rules, so "LONGTEXT" is a wide memo and not a memo.
    if (type.startsWith(u"LONGTEXT") || type.startsWith(u"NTEXT")) return ColumnKind::WideMemo;
    if (type.startsWith(u"MEMO") || type.contains(u"CLOB")) return ColumnKind::Memo;
    if (type.startsWith(u"NVARCHAR") || type.startsWith(u"VARCHAR") || type.startsWith(u"TEXT") ||
        type.startsWith(u"NCHAR"))
        return ColumnKind::WideText;
    // Reached only after the N- and VAR- forms above, so "CHAR(10)" gives Text while
    // "NVARCHAR(10)" has already given WideText.
    if (type.contains(u"CHAR")) return ColumnKind::Text;
    // "DATETIME" and "TIMESTAMP" are tested before "DATE" and "TIME", which are their prefixes.
    if (type.startsWith(u"DATETIME")) return ColumnKind::DateTime;
    if (type.startsWith(u"TIMESTAMP")) return ColumnKind::TimeStamp;
    if (type.startsWith(u"DATE")) return ColumnKind::Date;
    if (type.startsWith(u"TIME")) return ColumnKind::Time;
    if (type.startsWith(u"BOOL") || type.startsWith(u"YESNO") || type.startsWith(u"BIT")) return ColumnKind::Boolean;
    // A substring test, so "BIGINT" and "SMALLINT" also give Integer.
    if (type.contains(u"INT") || type.startsWith(u"COUNTER")) return ColumnKind::Integer;
    // "FLOA" and "DOUB" cover "FLOAT" and "DOUBLE" along with their longer spellings.
    if (type.contains(u"REAL") || type.contains(u"FLOA") || type.contains(u"DOUB") || type.contains(u"NUMERIC") ||
        type.contains(u"DECIMAL") || type.contains(u"CURRENCY"))
        return ColumnKind::Float;
    return ColumnKind::Unknown;
}

bool IsTextualKind(ColumnKind Kind) {
    // Dates and times count as textual along with the text and memo kinds.
    switch (Kind) {
        case ColumnKind::Text:
        case ColumnKind::WideText:
        case ColumnKind::Memo:
        case ColumnKind::Date:
        case ColumnKind::Time:
        case ColumnKind::DateTime:
        case ColumnKind::TimeStamp: return true;
        default: return false;
    }
}
