#include <gtest/gtest.h>

#include <QLocale>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/FieldText.h"

namespace {
// Restores the default locale after a test that changes it.
struct ScopedLocale {
    explicit ScopedLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(saved); }
    QLocale saved;
};

QString LongTime(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove('t');
    return format.trimmed();
}
}  // namespace

// The grid renders dates and times itself for speed; it must read exactly as Qt would render them.
TEST(FieldTextTest, DatesAndTimesReadAsTheLocaleWritesThem) {
    const QDateTime samples[] = {QDateTime(QDate(2026, 3, 1), QTime(0, 5, 9)),
                                 QDateTime(QDate(1999, 12, 31), QTime(12, 0, 0)),
                                 QDateTime(QDate(2026, 11, 22), QTime(23, 59, 58)), QDateTime(QDate(1, 1, 1), QTime())};
    for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"}) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        const FieldFormat format;
        QString dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
        if (!dateFormat.contains("yyyy")) dateFormat.replace("yy", "yyyy");
        for (const QDateTime& sample : samples) {
            EXPECT_EQ(format.DateText(sample.date()), QLocale().toString(sample.date(), dateFormat));
            EXPECT_EQ(format.TimeText(sample.time()), QLocale().toString(sample.time(), LongTime(QLocale())));
            const double days = DateTimeToDays(sample);
            const QString text = format.Text(days, ColumnKind::DateTime);
            EXPECT_DOUBLE_EQ(format.Value(text, ColumnKind::DateTime).toDouble(), days) << text.toStdString();
        }
    }
}

TEST(FieldTextTest, TypedTextsBecomeValuesOfTheColumnsKind) {
    struct Case {
        const char* text;
        ColumnKind kind;
        QVariant expected;
    };
    const Case cases[] = {
        {"", ColumnKind::Integer, QVariant()},
        {"", ColumnKind::WideText, QString("")},
        {" 42 ", ColumnKind::Integer, qint64(42)},
        {"2.5", ColumnKind::Float, 2.5},
        {"True", ColumnKind::Boolean, qint64(1)},
        {"false", ColumnKind::Boolean, qint64(0)},
        {"2026-03-11", ColumnKind::Date, DateToDays(QDate(2026, 3, 11))},
        {"9:05", ColumnKind::Time, TimeToDays(QTime(9, 5))},
        {"2026-03-11T09:05:00", ColumnKind::DateTime, DateTimeToDays(QDateTime(QDate(2026, 3, 11), QTime(9, 5)))},
        {" a b ", ColumnKind::Memo, QString(" a b ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FieldValueFromText(c.text, c.kind), c.expected);
    }
    EXPECT_THROW(FieldValueFromText("soon", ColumnKind::Time), ConversionError);
    EXPECT_THROW(FieldValueFromText("maybe", ColumnKind::Boolean), ConversionError);
    EXPECT_THROW(FieldValueFromText("1.5", ColumnKind::Integer), ConversionError);
}

TEST(FieldTextTest, NamesAndTextsAreQuotedForStatements) {
    EXPECT_EQ(QuoteName("odd`name"), "`odd``name`");
    EXPECT_EQ(QuoteText("it's"), "'it''s'");
}
