#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

#include "data/ColumnKinds.h"

// A stored value as the user reads and types it, by its column's kind: dates in the program's
// short date format, times in the locale's clock (seconds only where the value has them), date-times as both, booleans
// as True or False, numbers with the locale's decimal separator. NULL is the empty text.
QString FieldText(const QVariant& Stored, ColumnKind Kind);

// The value to store for a text the user typed into a column of Kind; the empty text stores NULL
// except in text columns. Throws ConversionError naming the text when it is not such a value.
QVariant FieldValueFromText(const QString& Text, ColumnKind Kind);

// FieldText and FieldValueFromText with the formats looked up once, for readers of many values
// (a grid asks for thousands of texts while it scrolls).
class FieldFormat {
public:
    FieldFormat();
    QString Text(const QVariant& Stored, ColumnKind Kind) const;
    QVariant Value(const QString& Text, ColumnKind Kind) const;
    QString DateText(const QDate& Date) const;
    QString TimeText(const QTime& Time) const;
    // Both, the time left out at midnight.
    QString DateTimeText(const QDate& Date, const QTime& Time) const;

private:
    struct Buffer;
    // A numeric pattern compiled to pieces: a field letter with its width, or literal text.
    struct Piece {
        char field = 0;
        int width = 0;
        QString literal;
    };
    static bool ShowsSeconds(const QTime& Time);
    static bool Compile(const QString& Pattern, QList<Piece>* Pieces);
    void Render(const QList<Piece>& Pieces, const QDate& Date, const QTime& Time, Buffer& Out) const;
    bool ReadPieces(const QList<Piece>& Pieces, QStringView Text, QDate* Date, QTime* Time) const;
    QDate ParseDate(const QString& Text) const;
    QTime ParseTime(const QString& Text) const;
    double ParseDateTime(const QString& Text) const;

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    QString m_minutesFormat;
    QList<Piece> m_datePieces;
    QList<Piece> m_timePieces;
    QList<Piece> m_minutesPieces;
    bool m_dateCompiled = false;
    bool m_timeCompiled = false;
    bool m_minutesCompiled = false;
    bool m_twelveHour = false;
    QString m_amUpper, m_pmUpper, m_amLower, m_pmLower;
};

// Whether a column of Kind keeps the text as it is typed.
bool IsTextKind(ColumnKind Kind);

// SQL text for names and constants: `name` with inner back-quotes doubled (read as a name by the
// dialect and by SQLite), 'text' with inner single quotes doubled.
QString QuoteName(const QString& Name);
QString QuoteText(const QString& Text);
