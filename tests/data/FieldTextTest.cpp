/*
 * Checks FieldFormat and FieldValueFromText. Together they turn stored day counts into text in the
 * default locale's formats, and typed text back into values of a column's ColumnKind. The locale
 * tests change the default QLocale through ScopedLocale, and some set the short date format,
 * restored by a scope guard, since both are shared by the whole process. Expected texts come from
 * QLocale with the program's readable formats. The round trips check that each text reads back to
 * the same count.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QScopeGuard>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "data/FieldText.h"
#include "util/ReadableDates.h"

namespace {
// Restores the default locale after a test that changes it.
struct ScopedLocale {
    // saved is built before this body runs, so it holds the default locale from before the change,
    // and the destructor restores it.
    explicit ScopedLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(saved); }
    QLocale saved;
};

// Takes the locale's long time format without its 't' time-zone field, then trims the blank that
// removing it leaves.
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
        QString dateFormat = ReadableDateFormat();
        // Two-digit years are widened to four, so the year is written in full.
        if (!dateFormat.contains("yyyy")) dateFormat.replace("yy", "yyyy");
        for (const QDateTime& sample : samples) {
            // Seconds are shown only when the sample has them, so 12:00:00 uses the format without
            // seconds.
            const QString timeFormat = sample.time().second() ? ReadableTimeWithSecondsFormat() : ReadableTimeFormat();
            EXPECT_EQ(format.DateText(sample.date()), QLocale().toString(sample.date(), dateFormat));
            EXPECT_EQ(format.TimeText(sample.time()), QLocale().toString(sample.time(), timeFormat));
            const double days = DateTimeToDays(sample);
            const QString text = format.Text(days, ColumnKind::DateTime);
            // The rendered text must read back to exactly the same day count.
            EXPECT_DOUBLE_EQ(format.Value(text, ColumnKind::DateTime).toDouble(), days) << text.toStdString();
        }
    }
}

// Under a locale without formats of its own (C) values read in ISO 8601; seconds only show where
// the value has them, and a typed time without seconds is read as well.
TEST(FieldTextTest, DateTimesReadInTheLocaleOrInIso8601WithSecondsOnlyWhereTheyAre) {
    const struct {
        const char* locale;
        QDateTime value;
        const char* text;
    } cases[] = {
        {"C", QDateTime(QDate(2026, 9, 15), QTime(8, 3)), "2026-09-15 08:03"},
        {"C", QDateTime(QDate(2026, 9, 15), QTime(8, 3, 7)), "2026-09-15 08:03:07"},
        {"C", QDateTime(QDate(2026, 9, 15), QTime(0, 0)), "2026-09-15"},
        {"de_DE", QDateTime(QDate(2026, 9, 15), QTime(8, 3)), "15.09.2026 08:03"},
        {"de_DE", QDateTime(QDate(2026, 9, 15), QTime(8, 3, 7)), "15.09.2026 08:03:07"},
        {"en_GB", QDateTime(QDate(2026, 9, 15), QTime(14, 5)), "15/09/2026 14:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        ScopedLocale locale(c.locale);
        // As the program sets it at start-up.
        const QString savedFormat = TConfig::ShortDateFormat();
        TConfig::SetShortDateFormat(ReadableDateFormat());
        const auto restore = qScopeGuard([&] { TConfig::SetShortDateFormat(savedFormat); });
        const FieldFormat format;
        const double days = DateTimeToDays(c.value);
        // Under C the date is ISO, and a midnight value prints as the date alone, as the third
        // case shows.
        EXPECT_EQ(format.Text(days, ColumnKind::DateTime), QString::fromUtf8(c.text));
        // Reading the shown text gives the same count, including 08:03 typed without seconds.
        EXPECT_DOUBLE_EQ(format.Value(QString::fromUtf8(c.text), ColumnKind::DateTime).toDouble(), days);
    }
}

TEST(FieldTextTest, TypedTextsBecomeValuesOfTheColumnsKind) {
    struct Case {
        const char* text;
        ColumnKind kind;
        QVariant expected;
    };
    // Empty text gives a null value for an Integer column but an empty string for WideText.
    // Numbers are trimmed, booleans become 1 or 0, and Memo text keeps its blanks.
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
    // Text that does not fit the kind throws ConversionError, including a fraction for an Integer
    // column.
    EXPECT_THROW(FieldValueFromText("soon", ColumnKind::Time), ConversionError);
    EXPECT_THROW(FieldValueFromText("maybe", ColumnKind::Boolean), ConversionError);
    EXPECT_THROW(FieldValueFromText("1.5", ColumnKind::Integer), ConversionError);
}

TEST(FieldTextTest, NamesAndTextsAreQuotedForStatements) {
    // Names are wrapped in backticks with inner backticks doubled; texts are wrapped in single
    // quotes with inner quotes doubled.
    EXPECT_EQ(QuoteName("odd`name"), "`odd``name`");
    EXPECT_EQ(QuoteText("it's"), "'it''s'");
}

// Texts in the program's own numeric patterns are read without the locale's general parser; what
// they give must be what the locale's parser gives, and anything else must still be read by it.
TEST(FieldTextTest, DateTimeTextsReadAsTheLocaleParserReadsThem) {
    for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"}) {
        SCOPED_TRACE(name);
        ScopedLocale scoped(name);
        const QLocale locale;
        // As the program sets it at start-up: numbers only.
        const QString savedFormat = TConfig::ShortDateFormat();
        TConfig::SetShortDateFormat(TConfig::NumericDateFormat(locale.dateFormat(QLocale::ShortFormat)));
        const auto restore = qScopeGuard([&] { TConfig::SetShortDateFormat(savedFormat); });
        QString dateFormat = TConfig::ShortDateFormat();
        if (!dateFormat.contains("yyyy")) dateFormat.replace("yy", "yyyy");
        const QString timeFormat = LongTime(locale);
        const FieldFormat format;
        QStringList texts;
        for (const QDate date : {QDate(2026, 3, 1), QDate(1999, 12, 31), QDate(2024, 2, 29), QDate(1, 1, 1)})
            for (const QTime time : {QTime(0, 0, 1), QTime(0, 5, 9), QTime(11, 59, 59), QTime(12, 0, 0),
                                     QTime(12, 30, 0), QTime(13, 0, 0), QTime(23, 59, 58)}) {
                const QString text = locale.toString(date, dateFormat) + ' ' + locale.toString(time, timeFormat);
                // Each text is tried four ways: as written, in lower case, with a trailing blank,
                // and with its last character cut off. This exercises both the program's own
                // patterns and the fallback to the locale's parser.
                texts << text << text.toLower() << text + ' ' << text.left(text.size() - 1);
            }
        QString oddDate = locale.toString(QDate(2026, 2, 28), dateFormat);
        // A 31 February, two ISO forms and 24:00:00 are added as texts the locale may refuse.
        texts << oddDate.replace("28", "31") + " 10:00:00"
              << "2026-03-01 10:00:00"
              << "2026-03-01T10:00:00" << locale.toString(QDate(2026, 3, 1), dateFormat) + " 24:00:00";
        for (const QString& text : std::as_const(texts)) {
            SCOPED_TRACE(text.toStdString());
            // The locale's reading: the date before the last blank, the time after it.
            const qsizetype blank = text.trimmed().lastIndexOf(' ');
            const QDate date = locale.toDate(text.trimmed().left(blank).trimmed(), dateFormat);
            const QTime time = locale.toTime(text.trimmed().mid(blank + 1), timeFormat);
            double value = 0;
            bool read = true;
            try {
                // A refused text throws an AppError and is only recorded as not read, since the
                // check below concerns only texts that the locale itself reads.
                value = format.Value(text, ColumnKind::DateTime).toDouble();
            } catch (const AppError&) {
                read = false;
            }
            // Only where the locale reads both parts must the value be read and match. For year 1
            // the time is subtracted, as negative counts carry their fraction away from zero.
            if (date.isValid() && time.isValid()) {
                ASSERT_TRUE(read);
                EXPECT_DOUBLE_EQ(value, DateToDays(date) + (date.year() < 1900 ? -1 : 1) * TimeToDays(time));
            }
        }
    }
}
