#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "util/TextFiles.h"

// A settings file of our own format: "[Section]" lines followed by "Key=Value" lines. Section and
// key names are compared without regard to case and keep the order they were read or added in.
// The file is read whole when the object is made and written whole by updateFile(), in the
// encoding it was read with (a new file gets the system's 8-bit code page), every line ending in
// CR LF. Every line read is written back as it was unless its value changed: comments, blank
// lines and the spacing around keys stay; a section that does not end in a blank line gets one.
// A byte-order mark at the start of a line (a second one, say) is no part of what the line says.
// What is written reads back the same: values with line breaks, and names that could not be read
// back as written, are refused.
class IniFile {
public:
    // Reads the file; a missing file is an empty one. Throws FileError when it exists but cannot
    // be read.
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }
    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Everything after the first "=" of the key's line.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x"; anything that is no 32-bit number gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer, any value other than 0 meaning true; no number gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // "h:m" or "h:m:s"; an empty value is 00:00. Throws ConversionError for a value that is no time.
    QTime readTime(const QString& section, const QString& key, const QTime& defaultValue) const;
    // A number with "." as the decimal separator; no number gives the default.
    double readFloat(const QString& section, const QString& key, double defaultValue) const;

    // Throws AppError for a value holding a line break, or a section or key name that a file
    // cannot hold (empty keys, "=" in keys, line breaks, blanks at either end, a key beginning
    // with "[" or ";").
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);          // "1" or "0"
    void writeTime(const QString& section, const QString& key, const QTime& value);  // "hh:mm:ss"
    void writeFloat(const QString& section, const QString& key, double value);       // shortest form

    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // The whole file as it would be written.
    QStringList lines() const;
    // Writes the whole file. Throws FileError when it cannot be written.
    void updateFile() const;

private:
    struct Entry {
        QString key;  // empty for a line that holds no key; the line is then kept in value
        QString value;
        QString line;  // the line as read, written back while the value is unchanged
        bool changed = true;
        QString text() const { return key.isEmpty() || !changed ? line : key + '=' + value; }
        bool isBlank() const { return key.isEmpty() && line.trimmed().isEmpty(); }
    };
    struct Section {
        QString name;
        QString header;  // the "[Name]" line as read; empty for a section added here
        QList<Entry> entries;
        QHash<QString, qsizetype> keyIndex;  // folded key -> position in entries
    };

    void parse(const QStringList& lines);
    const Entry* findEntry(const QString& section, const QString& key) const;
    Section& sectionForWriting(const QString& section, const QString& header = {});
    void reindexSections();
    static void reindexKeys(Section& section);
    static QString fold(const QString& name) { return name.toCaseFolded(); }

    QString m_fileName;
    TextEncoding m_encoding = TextEncoding::Local8Bit;
    QStringList m_leadingLines;  // lines before the first section
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex;  // folded name -> position in m_sections
};
