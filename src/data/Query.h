#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <variant>
#include <vector>

#include "data/ColumnKinds.h"

struct sqlite3_stmt;
class TStore;

// A query object of the data module (qry1, qryDataManager, qryReport, qrySubReport): one
// statement at a time, written in the program's SQL dialect, read forward row by row.
//
//     TQuery& q = dm.qry1;
//     q.SetSQL("SELECT id,employee_name FROM employees WHERE employee_name=:Name");
//     q.SetParam("Name", name);             // every value travels as a parameter
//     q.Open();                             // throws DatabaseError with the store's text
//     const int nameCol = q.FieldIndex("employee_name");   // look names up once, outside loops
//     for (; !q.Eof(); q.Next()) use(q.AsInteger(0), q.AsString(nameCol));
//     q.Close();                            // always: an open query keeps other processes waiting
//
// Action statements run with ExecSQL(), which returns the number of rows changed; a text holding
// several statements runs them all in one transaction. SetSQL() and Open() close the query first.
// Parameters are written ":Name" in the text; a parameter left without a value is an error.
//
// Reading a column: AsInteger/AsFloat/AsString/AsDateTime/IsNull/Value by position (from 0) or by
// name (letter case ignored; FieldByName-style lookups throw for an unknown name). Values convert
// the way the store converts them: NULL reads as 0, 0.0, an empty text or an invalid QDateTime;
// date/time columns hold day counts (see DayCount.h). Reading does no per-row work beyond what
// is asked for, so a reader that wants speed asks for columns by position.
class TQuery {
public:
    explicit TQuery(TStore& Store, QString Name = {});
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    const QString& Name() const { return m_name; }

    void SetSQL(const QString& Text);
    const QString& SQL() const { return m_sql; }

    // Parameter values, by name without the colon; they stay until the next SetSQL().
    void SetParam(const QString& Name, qint64 Value);
    void SetParam(const QString& Name, int Value) { SetParam(Name, qint64(Value)); }
    void SetParam(const QString& Name, double Value);
    void SetParam(const QString& Name, const QString& Value);
    void SetParam(const QString& Name, const char* Value) { SetParam(Name, QString::fromUtf8(Value)); }
    // A date/time value, stored as its day count; an invalid one as NULL.
    void SetDateTimeParam(const QString& Name, const QDateTime& Value);
    void SetNullParam(const QString& Name);

    // Runs a SELECT and stands on its first row.
    void Open();
    // Runs action statements; returns the rows they changed.
    int ExecSQL();
    void Close();
    bool Active() const { return m_statement != nullptr; }

    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return m_eof && m_rowsRead == 0; }
    void Next();
    // Back to the first row (runs the statement again).
    void First();
    // Number of rows of the result; the current row stays where it was.
    int RecordCount();

    int FieldCount() const;
    QString FieldName(int Column) const;
    QStringList FieldNames() const;
    // Position of a column by name, letter case ignored; -1 when there is none.
    int FieldIndex(const QString& Name) const;
    ColumnKind FieldKind(int Column) const;
    // Where a column's values come from: its table and its name there (both empty for a computed
    // column), and whether it is that table's integer primary key (the row id).
    struct FieldSource {
        QString table;
        QString column;
        bool rowKey = false;
    };
    FieldSource FieldOrigin(int Column) const;

    bool IsNull(int Column) const;
    qint64 AsInteger(int Column) const;
    double AsFloat(int Column) const;
    QString AsString(int Column) const;
    QDateTime AsDateTime(int Column) const;
    // The stored date and time as it reads, without a time zone: quicker where many values are
    // shown and none is compared with the clock.
    QDateTime AsWallClock(int Column) const;
    QVariant Value(int Column) const;

    bool IsNull(const QString& Name) const { return IsNull(Field(Name)); }
    qint64 AsInteger(const QString& Name) const { return AsInteger(Field(Name)); }
    double AsFloat(const QString& Name) const { return AsFloat(Field(Name)); }
    QString AsString(const QString& Name) const { return AsString(Field(Name)); }
    QDateTime AsDateTime(const QString& Name) const { return AsDateTime(Field(Name)); }
    QVariant Value(const QString& Name) const { return Value(Field(Name)); }

private:
    using ParamValue = std::variant<std::monostate, qint64, double, QString>;
    struct Param {
        QString name;
        ParamValue value;
    };

    void Store(const QString& Name, ParamValue Value);
    void Bind(sqlite3_stmt* Statement) const;
    void StartReading();
    void ReleaseStatement();
    int ExecOne(sqlite3_stmt* Statement);
    int ExecScript();
    int Field(const QString& Name) const;
    void CheckRow(int Column) const;

    TStore& m_store;
    QString m_name;
    QString m_sql;
    QString m_translated;
    std::vector<Param> m_params;
    sqlite3_stmt* m_statement = nullptr;
    bool m_cacheable = false;
    bool m_eof = true;
    int m_rowsRead = 0;
    int m_recordCount = -1;
    mutable QStringList m_fieldNames;
};
