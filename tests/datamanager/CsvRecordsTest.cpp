/*
 * Tests the pieces below the import wizard. ReadCsvRecords splits decoded text into records that
 * remember their first line, or throws CsvFormatError with a line-numbered reason.
 * GuessImportEncoding and DecodeImportText pick an encoding and turn bytes into that text.
 * ImportValue converts one field by column kind and the wizard's format settings, throwing
 * ConversionError when it cannot, and TextForSpreadsheet writes texts so that ImportValue reads
 * them back unchanged. Every table-driven test tags each case with SCOPED_TRACE and takes a thrown
 * error's message as the refusal to compare.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringEncoder>
#include <optional>

#include "data/DayCount.h"
#include "datamanager/CsvRecords.h"
#include "datamanager/ImportValues.h"

namespace {
// Gives gtest a readable form for QString values in failure output: the text in double quotes.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Records as "line:field|field" texts, a null field shown as <null>.
QStringList Shown(const QList<TCsvRecord>& records) {
    // A null field prints as <null> while an empty but present one prints as nothing, so
    // "1:a|<null>" and "1:a|" are different results.
    QStringList shown;
    for (const TCsvRecord& record : records) {
        QStringList fields;
        for (const QString& field : record.fields) fields << (field.isNull() ? QStringLiteral("<null>") : field);
        shown << QString::number(record.line) + u':' + fields.join(u'|');
    }
    return shown;
}

// Delimiter and qualifier default to comma and double quote; a null QChar qualifier means quotes
// are ordinary text.
struct RecordCase {
    const char* name;
    QString text;
    QStringList records;  // empty when refused
    QString refusal;
    QChar delimiter = u',';
    QChar qualifier = u'"';
};
}  // namespace

TEST(CsvRecordsTest, RecordsAreReadWithTheirQuotedLineBreaksAndMalformedOnesAreRefusedByLine) {
    const QList<RecordCase> cases{
        {"quoted line breaks stay in the field",
         "a,\"first\r\nsecond\",c\r\nd,\"x\ny\",f\n",
         {"1:a|first\r\nsecond|c", "3:d|x\ny|f"}},
        {"blanks are kept, empty fields are null, a quoted empty one is not",
         "  a , b,\"\",\r\n\"  c  \",,\" \",x",
         {"1:  a | b||<null>", "2:  c  |<null>| |x"}},
        {"doubled quotes, delimiters inside quotes, a quote inside an unquoted field",
         "\"He said \"\"hi\"\"\",\"1,5\",5\"",
         {"1:He said \"hi\"|1,5|5\""}},
        {"empty lines and lines of blanks are left out; CR alone ends a record",
         "\r\na,b\r\n   \r\nc,d\re,f",
         {"2:a|b", "4:c|d", "5:e|f"}},
        {"a last delimiter makes an empty last field", "a,\r\nb,", {"1:a|<null>", "2:b|<null>"}},
        {"semicolons", "a;\"b;c\";d", {"1:a|b;c|d"}, {}, u';'},
        {"single quotes as the qualifier", "'a,b',\"c\"", {"1:a,b|\"c\""}, {}, u',', u'\''},
        {"no qualifier: quotes are text", "\"a\",b", {"1:\"a\"|b"}, {}, u',', QChar()},
        {"an unclosed quote", "a,b\r\nc,\"d,e\r\nf,g\r\n", {}, "Line 2: the quote that opens field 2 is never closed."},
        {"a short row", "a,b,c\r\nd,e\r\n", {}, "Line 2: 2 fields where line 1 has 3."},
        {"a long row after a quoted line break", "a,\"b\r\nc\"\r\nd,e,f", {}, "Line 3: 3 fields where line 1 has 2."},
        {"text after a closing quote", "\"a\" b,c", {}, "Line 1: text after the closing quote of field 1."},
        {"a NUL character",
         QStringLiteral("a,b\r\nc,d") + QChar(0) + u'e',
         {},
         "Line 2: field 2 holds a NUL character (is the file in another encoding?)."},
    };
    // A case meant to be refused that reads without throwing fails the refusal check; a readable
    // case that throws fails the comparison of the message with its empty refusal.
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCsvSyntax syntax;
        syntax.delimiter = c.delimiter;
        syntax.qualifier = c.qualifier;
        try {
            const QList<TCsvRecord> records = ReadCsvRecords(c.text, syntax);
            EXPECT_TRUE(c.refusal.isEmpty()) << "read although malformed";
            EXPECT_EQ(Shown(records), c.records);
        } catch (const CsvFormatError& error) {
            EXPECT_EQ(error.message(), c.refusal);
        }
    }
}

TEST(CsvRecordsTest, TheRecordsBeforeARefusalAreGivenForThePreview) {
    QList<TCsvRecord> before;
    EXPECT_THROW(ReadCsvRecords("a,b\r\nc,d\r\ne", {}, &before), CsvFormatError);
    EXPECT_EQ(Shown(before), (QStringList{"1:a|b", "2:c|d"}));
}

// The guess is tried in order: a byte-order mark first, then whether the bytes are valid UTF-8,
// then what the bytes themselves suggest, as the unmarked UTF-16LE case needs.
TEST(CsvRecordsTest, TheEncodingComesFromTheMarkThenUtf8ThenTheBytes) {
    const QString text = QStringLiteral("Müller,Zoë,€");
    QStringEncoder utf16le(QStringConverter::Utf16LE), utf16be(QStringConverter::Utf16BE);
    QStringEncoder cp1252("windows-1252");
    const QByteArray le = utf16le.encode(text), be = utf16be.encode(text), single = cp1252.encode(text);
    const struct {
        const char* name;
        QByteArray bytes;
        QString guessed;
    } cases[]{
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8(), "UTF-8"},
        {"UTF-16LE with a mark", "\xFF\xFE" + le, "UTF-16LE"},
        {"UTF-16BE with a mark", "\xFE\xFF" + be, "UTF-16BE"},
        {"valid UTF-8 without a mark", text.toUtf8(), "UTF-8"},
        {"ASCII only", "plain,text", "UTF-8"},
        {"Windows-1252", single, "Windows-1252"},
        {"UTF-16LE without a mark", QStringEncoder(QStringConverter::Utf16LE).encode(QStringLiteral("plain,text")),
         "UTF-16LE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuessImportEncoding(c.bytes), c.guessed);
        // The decoded text is compared for every case except the UTF-16LE one without a mark.
        if (c.guessed != "UTF-16LE" || c.bytes.startsWith("\xFF\xFE")) {
            const QString decoded = DecodeImportText(c.bytes, c.guessed);
            EXPECT_TRUE(decoded == text || decoded == "plain,text") << decoded.toStdString();
        }
    }
    // Every encoding the wizard offers must be decodable in this build.
    for (const QString& name : ImportEncodingNames())
        EXPECT_NO_THROW(DecodeImportText("abc", name)) << name.toStdString() << " cannot be read here";
    EXPECT_EQ(DecodeImportText("caf\xE9 \x80", "Windows-1252"), QStringLiteral("café €"));
}

// One line saved in Latin-1 inside a UTF-8 file is not read as Latin-1 with the rest made
// "MÃ¼ller": the file is taken for UTF-8 and refused at that line, until the user chooses an encoding.
TEST(CsvRecordsTest, AUtf8FileWithOneLatin1LineIsRefusedAtThatLine) {
    const QByteArray bytes("M\xC3\xBCller\r\nWeiss\r\nM\xFCller\r\n");
    EXPECT_EQ(GuessImportEncoding(bytes), "UTF-8");
    try {
        DecodeImportText(bytes, "UTF-8");
        FAIL() << "decoded with a replacement character";
    } catch (const CsvFormatError& error) {
        EXPECT_EQ(error.message(),
                  "Line 3: the bytes are not UTF-8. Save the file in one encoding, or choose the encoding it is in.");
    }
    // Read as Windows-1252 the same bytes decode without error, the valid UTF-8 line turning into
    // the text shown.
    EXPECT_EQ(DecodeImportText(bytes, "Windows-1252"), QStringLiteral("MÃ¼ller\r\nWeiss\r\nMüller\r\n"));
}

namespace {
// An invalid expected QVariant means NULL; set adjusts a default TImportFormat before the value is
// read, and leaving it empty keeps the defaults.
struct ValueCase {
    const char* name;
    QString field;
    ColumnKind kind;
    QVariant expected;  // invalid QVariant: NULL
    QString refusal;
    std::function<void(TImportFormat&)> set = {};
};

// Expected date values go through the same DateTimeToDays conversion, from a UTC date-time, that
// the stored values use.
QVariant Days(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return DateTimeToDays(QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC));
}
// Expected time values go through TimeToDays in the same way.
QVariant Clock(int h, int m, int s = 0, int ms = 0) { return TimeToDays(QTime(h, m, s, ms)); }
}  // namespace

TEST(ImportValuesTest, ValuesAreReadByTheSettingsTheWizardShows) {
    // US English is the default locale here; with the default format "03/04/2024" reads month
    // first and "." is the decimal symbol.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto dmy = [](TImportFormat& f) { f.dateOrder = "DMY"; };
    // The default century window starts at 1930: "30" becomes 1930 and "29" becomes 2029, and with
    // centuryStart 1900 "24" becomes 1924 instead of 2024.
    const QList<ValueCase> cases{
        {"text keeps its blanks", "  Müller  ", ColumnKind::Text, QStringLiteral("  Müller  ")},
        {"an empty field without quotes is NULL", QString(), ColumnKind::Text, QVariant()},
        {"a quoted empty field is the empty text", QStringLiteral(""), ColumnKind::Memo, QStringLiteral("")},
        {"an empty number is NULL", QStringLiteral(""), ColumnKind::Integer, QVariant()},
        {"a blank date is NULL", QStringLiteral("  "), ColumnKind::Date, QVariant()},
        {"the export's mark before a formula goes", "'=SUM(A1:A3)", ColumnKind::Text, QStringLiteral("=SUM(A1:A3)")},
        {"one mark of several goes", "'''-5", ColumnKind::Text, QStringLiteral("''-5")},
        {"an apostrophe before other text stays", "'quoted'", ColumnKind::Text, QStringLiteral("'quoted'")},
        {"month first", "03/04/2024", ColumnKind::Date, Days(2024, 3, 4)},
        {"day first", "03/04/2024", ColumnKind::Date, Days(2024, 4, 3), {}, dmy},
        {"day first, dots", "31.12.1999", ColumnKind::Date, Days(1999, 12, 31), {}, dmy},
        {"year first",
         "2020-12-31",
         ColumnKind::Date,
         Days(2020, 12, 31),
         {},
         [](TImportFormat& f) { f.dateOrder = "YMD"; }},
        {"two-digit year in the window's first century", "04/03/24", ColumnKind::Date, Days(2024, 3, 4), {}, dmy},
        {"two-digit year 30 is 1930", "1/1/30", ColumnKind::Date, Days(1930, 1, 1)},
        {"two-digit year 29 is 2029", "1/1/29", ColumnKind::Date, Days(2029, 1, 1)},
        {"a window moved by the user",
         "04/03/24",
         ColumnKind::Date,
         Days(1924, 3, 4),
         {},
         [](TImportFormat& f) {
             f.dateOrder = "DMY";
             f.centuryStart = 1900;
         }},
        {"no 31 February",
         "31/02/2020",
         ColumnKind::Date,
         {},
         "'31/02/2020' is not a valid date (D/M/Y) or date and time",
         dmy},
        {"a date in another order's form",
         "2020-12-31",
         ColumnKind::Date,
         {},
         "'2020-12-31' is not a valid date (M/D/Y) or date and time"},
        {"12-hour time without seconds", "08:05 AM", ColumnKind::Time, Clock(8, 5)},
        {"12-hour time, afternoon, no blank", "8:05pm", ColumnKind::Time, Clock(20, 5)},
        {"12 AM is midnight", "12:00 AM", ColumnKind::Time, Clock(0, 0)},
        {"12 PM is noon", "12:30:15 PM", ColumnKind::Time, Clock(12, 30, 15)},
        {"milliseconds", "22:30:15.123", ColumnKind::Time, Clock(22, 30, 15, 123)},
        {"no 13 PM", "13:00 PM", ColumnKind::Time, {}, "'13:00 PM' is not a valid time"},
        {"a time separator of dots",
         "8.05",
         ColumnKind::Time,
         Clock(8, 5),
         {},
         [](TImportFormat& f) { f.timeSeparator = "."; }},
        {"date-time without seconds",
         "2024-03-04 08:05",
         ColumnKind::DateTime,
         Days(2024, 3, 4, 8, 5),
         {},
         [](TImportFormat& f) { f.dateOrder = "YMD"; }},
        {"date-time, 12-hour, two-digit year", "12/31/99 10:30 PM", ColumnKind::DateTime, Days(1999, 12, 31, 22, 30)},
        {"date-time with T",
         "2024-03-04T08:05:09",
         ColumnKind::TimeStamp,
         Days(2024, 3, 4, 8, 5, 9),
         {},
         [](TImportFormat& f) { f.dateOrder = "YMD"; }},
        {"a date column keeps a time", "3/4/2024 17:30", ColumnKind::Date, Days(2024, 3, 4, 17, 30)},
        {"the true word, any case",
         "wahr",
         ColumnKind::Boolean,
         qint64(1),
         {},
         [](TImportFormat& f) {
             f.trueLiteral = "WAHR";
             f.falseLiteral = "FALSCH";
         }},
        {"the false word",
         "FALSCH",
         ColumnKind::Boolean,
         qint64(0),
         {},
         [](TImportFormat& f) {
             f.trueLiteral = "WAHR";
             f.falseLiteral = "FALSCH";
         }},
        {"numbers for booleans", "-1", ColumnKind::Boolean, qint64(1)},
        {"a word the wizard does not show",
         "TRUE",
         ColumnKind::Boolean,
         {},
         "'TRUE' is neither VRAI nor FAUX",
         [](TImportFormat& f) {
             f.trueLiteral = "VRAI";
             f.falseLiteral = "FAUX";
         }},
        {"decimal comma", "2,5", ColumnKind::Float, 2.5, {}, [](TImportFormat& f) { f.decimalSymbol = ","; }},
        {"decimal comma with groups",
         "1.234,5",
         ColumnKind::Float,
         1234.5,
         {},
         [](TImportFormat& f) { f.decimalSymbol = ","; }},
        {"a point where the comma is the decimal symbol",
         "2.5",
         ColumnKind::Float,
         {},
         "'2.5' is not a valid number with the decimal symbol ,",
         [](TImportFormat& f) { f.decimalSymbol = ","; }},
        {"decimal point with groups", "1,234.5", ColumnKind::Float, 1234.5},
        {"a comma where the point is the decimal symbol",
         "2,5",
         ColumnKind::Float,
         {},
         "'2,5' is not a valid number with the decimal symbol ."},
        {"whole numbers", " 42 ", ColumnKind::Integer, qint64(42)},
        {"no fraction in a whole number", "4.2", ColumnKind::Integer, {}, "'4.2' is not a valid whole number"},
    };
    // Same pattern as the record test: a refused case must throw, and a thrown error must carry
    // the case's refusal text.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        TImportFormat format;
        if (c.set) c.set(format);
        try {
            const QVariant value = ImportValue(c.field, c.kind, format);
            EXPECT_TRUE(c.refusal.isEmpty()) << "read as " << value.toString().toStdString();
            // Nullness is compared on its own first so that a NULL against a value is reported
            // plainly.
            EXPECT_EQ(value.isNull(), c.expected.isNull());
            EXPECT_EQ(value, c.expected) << value.toString().toStdString();
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.message(), c.refusal);
        }
    }
    // Puts back the C locale so that later tests do not read values in US English.
    QLocale::setDefault(QLocale::c());
}

// Every text must read back as written; those a spreadsheet would run get one leading apostrophe
// when written.
TEST(ImportValuesTest, TextsASpreadsheetWouldRunAreMarkedAndReadBackAsWritten) {
    for (const QString& text :
         {QStringLiteral("=1+2"), QStringLiteral("+49 30 1234"), QStringLiteral("-5"), QStringLiteral("@SUM(A1)"),
          QStringLiteral("\tindented"), QStringLiteral("\rx"), QStringLiteral("'=already marked"),
          QStringLiteral("''@two"), QStringLiteral("'plain apostrophe"), QStringLiteral("plain"), QStringLiteral("")}) {
        SCOPED_TRACE(text.toStdString());
        const QString written = TextForSpreadsheet(text);
        // The marked texts are those starting with =, +, -, @, a tab, a CR or an apostrophe,
        // except "'plain apostrophe": "''@two" is written "'''@two", and ImportValue drops one
        // mark to give "''@two" again. The empty text is never marked.
        const bool formula = !text.isEmpty() && QStringLiteral("=+-@\t\r'").contains(text[0]) &&
                             text != QStringLiteral("'plain apostrophe");
        EXPECT_EQ(written.startsWith(u'\'') && written.mid(1) == text, formula) << written.toStdString();
        EXPECT_EQ(ImportValue(written, ColumnKind::Text, {}).toString(), text);
    }
}
