/*
 * Reads a settings file into memory as the lines before the first section plus an ordered list of
 * sections, and writes it back from that model. Each section holds its entries in file order, each
 * entry keeping the line as read. Two position indexes sit on top: m_sectionIndex maps folded
 * section names to places in m_sections, and each section's keyIndex maps a folded key to its
 * first entry. Readers go through findEntry, and writers go through sectionForWriting and
 * writeString. Any insertion or removal that shifts positions is followed by reindexKeys or
 * reindexSections. lines() rebuilds the text from the model and updateFile() writes it.
 */
#include "settings/IniFile.h"

#include "util/Conversions.h"
#include "util/Errors.h"

namespace {
constexpr QChar ByteOrderMark(0xFEFF);

QString withoutLeadingMarks(const QString& line) {
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == ByteOrderMark) ++n;
    return n ? line.mid(n) : line;
}

// Either character counts, so a lone CR is refused as well as an LF.
bool hasLineBreak(const QString& text) { return text.contains('\r') || text.contains('\n'); }

// A name that reads back as written: no line break, no blanks or mark at either end.
bool isPlainName(const QString& name) {
    // Comparing with trimmed() rejects " A" or "A ". Comparing with withoutLeadingMarks rejects a
    // leading mark, which parse would strip on reading back.
    return !hasLineBreak(name) && name.trimmed() == name && withoutLeadingMarks(name) == name;
}
}  // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {
    TextFileContent content = ReadTextLines(fileName);
    // Keeping the encoding lets updateFile write the file back in the form it was read.
    m_encoding = content.encoding;
    parse(content.lines);
}

// Lines before the first header go to m_leadingLines. After that, every line becomes an entry of
// the current section, keyed or not, so lines() can reproduce it.
void IniFile::parse(const QStringList& lines) {
    Section* current = nullptr;
    for (const QString& read : lines) {
        // The stripped line is also what gets stored, so the leading marks are not written back.
        const QString line = withoutLeadingMarks(read);
        const QString trimmed = line.trimmed();
        // "  [ Main ]  " gives the name "Main", and the untrimmed line is kept as the header.
        if (trimmed.startsWith('[') && trimmed.endsWith(']') && trimmed.size() >= 2) {
            // A section named twice is read as one, so that none of its keys becomes unreachable.
            current = &sectionForWriting(trimmed.mid(1, trimmed.size() - 2).trimmed(), line);
            continue;
        }
        // Before any header even "Key=Value" lines are only kept as text; no read can reach them.
        if (!current) {
            m_leadingLines << line;
            continue;
        }
        // A line starting with ";" gets -1, so it stays a comment even if it holds "=". "equals >
        // 0" turns a line starting with "=" into a keyless entry.
        const qsizetype equals = trimmed.startsWith(';') ? -1 : line.indexOf('=');
        // The value is not trimmed: "  Key = v" gives key "Key" and value " v", and readString
        // returns " v".
        const QString key = equals > 0 ? line.left(equals).trimmed() : QString();
        if (key.isEmpty()) {
            // Keyless entry: value and line both hold the text and changed is false, so text()
            // writes it back verbatim.
            current->entries.append({QString(), line, line, false});
            continue;
        }
        // With a key written twice the first one counts; the second is still written back.
        const QString folded = fold(key);
        // Only the first occurrence is indexed. A later duplicate keeps its entry and is written
        // back, but findEntry never reaches it.
        if (!current->keyIndex.contains(folded)) current->keyIndex.insert(folded, current->entries.size());
        current->entries.append({key, line.mid(equals + 1), line, false});
    }
}

bool IniFile::sectionExists(const QString& section) const { return m_sectionIndex.contains(fold(section)); }

// The entry pointer converts to bool: true only when both the section and the key are found.
bool IniFile::valueExists(const QString& section, const QString& key) const { return findEntry(section, key); }

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& section : m_sections) names << section.name;
    return names;
}

// Every keyed entry is listed, so a key written twice in the file appears twice. An unknown
// section gives an empty list.
QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    const auto found = m_sectionIndex.constFind(fold(section));
    if (found == m_sectionIndex.cend()) return names;
    for (const Entry& entry : m_sections.at(*found).entries)
        if (!entry.key.isEmpty()) names << entry.key;
    return names;
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const {
    const auto foundSection = m_sectionIndex.constFind(fold(section));
    if (foundSection == m_sectionIndex.cend()) return nullptr;
    const Section& s = m_sections.at(*foundSection);
    const auto foundKey = s.keyIndex.constFind(fold(key));
    // The pointer refers into the section's entries and stays usable only until entries change.
    return foundKey == s.keyIndex.cend() ? nullptr : &s.entries.at(*foundKey);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Entry* entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const Entry* entry = findEntry(section, key);
    if (!entry) return defaultValue;
    const QString text = entry->value.trimmed();
    bool ok = false;
    // "0x10" gives 16. A bare "0x" leaves an empty text, which fails to convert and yields the
    // default.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hexadecimal values are bit patterns: 0xFFFFFFFF is -1.
        const uint value = text.mid(2).toUInt(&ok, 16);
        return ok ? static_cast<int>(value) : defaultValue;
    }
    // Decimal only, so "010" gives 10. Trailing text ("12abc") or a number outside int range gives
    // the default.
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // The default goes in as 1 or 0, so a missing or non-numeric value returns it. "2", "-1" and
    // "0x1" are true, while "0" and "0x0" are false.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QTime IniFile::readTime(const QString& section, const QString& key, const QTime& defaultValue) const {
    const Entry* entry = findEntry(section, key);
    // The default applies only when the key is missing; a present value, even an empty one, goes
    // to TextToTime.
    return entry ? TextToTime(entry->value.trimmed()) : defaultValue;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const {
    const Entry* entry = findEntry(section, key);
    if (!entry) return defaultValue;
    bool ok = false;
    const double value = entry->value.trimmed().toDouble(&ok);
    return ok ? value : defaultValue;
}

// Parse passes the header line as read. Writers pass none, and lines() then builds "[name]". A
// name already present returns the existing section, so a repeated header merges into the first
// one and keeps the first header.
IniFile::Section& IniFile::sectionForWriting(const QString& section, const QString& header) {
    const QString folded = fold(section);
    const auto found = m_sectionIndex.constFind(folded);
    if (found != m_sectionIndex.cend()) return m_sections[*found];
    m_sectionIndex.insert(folded, m_sections.size());
    m_sections.append({section, header, {}, {}});
    return m_sections.last();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // All checks run before anything changes, so a throw leaves the object as it was.
    if (!isPlainName(section))
        throw AppError(QStringLiteral("\"%1\" cannot be the name of a section of a settings file.").arg(section));
    // A key starting with "[" or ";" would read back as a header or a comment, and "=" would split
    // it.
    if (key.isEmpty() || !isPlainName(key) || key.contains('=') || key.startsWith('[') || key.startsWith(';'))
        throw AppError(QStringLiteral("\"%1\" cannot be the name of a key of a settings file.").arg(key));
    if (hasLineBreak(value))
        throw AppError(QStringLiteral("The value of \"%1\" in section \"%2\" holds a line break, which a settings "
                                      "file cannot keep.")
                           .arg(key, section));
    Section& s = sectionForWriting(section);
    const QString folded = fold(key);
    const auto found = s.keyIndex.constFind(folded);
    if (found != s.keyIndex.cend()) {
        Entry& entry = s.entries[*found];
        // Writing the value already held leaves changed untouched, so the original line with its
        // spacing is kept. A changed entry is written as key=value with the key spelled as first
        // read.
        if (entry.value != value) {
            entry.value = value;
            entry.changed = true;
        }
        return;
    }
    // A new key goes after the section's last key, before the blank lines that close it.
    qsizetype at = s.entries.size();
    while (at > 0 && s.entries.at(at - 1).isBlank()) --at;
    s.entries.insert(at, {key, value, QString(), true});
    // The insertion shifts later positions, so the key index must be rebuilt.
    reindexKeys(s);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    // Decimal text, which readInteger reads back, including a leading "-".
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeTime(const QString& section, const QString& key, const QTime& value) {
    writeString(section, key, TimeToText(value));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    writeString(section, key, FloatToDotText(value));
}

void IniFile::eraseSection(const QString& section) {
    const auto found = m_sectionIndex.constFind(fold(section));
    if (found == m_sectionIndex.cend()) return;
    // removeAt shifts every later section, so the whole index is rebuilt. The section's header,
    // comments and blank lines all go with it.
    m_sections.removeAt(*found);
    reindexSections();
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const auto foundSection = m_sectionIndex.constFind(fold(section));
    if (foundSection == m_sectionIndex.cend()) return;
    Section& s = m_sections[*foundSection];
    const QString folded = fold(key);
    // Nothing happens for an unknown key.
    if (!s.keyIndex.contains(folded)) return;
    // A key written twice in the file goes entirely, so that no older copy comes back.
    s.entries.removeIf([&](const Entry& entry) { return !entry.key.isEmpty() && fold(entry.key) == folded; });
    reindexKeys(s);
}

void IniFile::reindexSections() {
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) m_sectionIndex.insert(fold(m_sections.at(i).name), i);
}

// Like parse, only the first entry of a repeated key is indexed.
void IniFile::reindexKeys(Section& section) {
    section.keyIndex.clear();
    for (qsizetype i = 0; i < section.entries.size(); ++i) {
        const QString& key = section.entries.at(i).key;
        if (!key.isEmpty() && !section.keyIndex.contains(fold(key))) section.keyIndex.insert(fold(key), i);
    }
}

QStringList IniFile::lines() const {
    QStringList result = m_leadingLines;
    for (const Section& section : m_sections) {
        // Sections are written in m_sections order, with each header as read or built from the
        // name.
        result << (section.header.isEmpty() ? '[' + section.name + ']' : section.header);
        for (const Entry& entry : section.entries) result << entry.text();
        // A blank line is added after a section unless its last entry is blank. An empty section
        // therefore gives "[A]" followed by an empty line.
        if (section.entries.isEmpty() || !section.entries.last().isBlank()) result << QString();
    }
    return result;
}

void IniFile::updateFile() const {
    const QStringList text = lines();
    // A file kept byte for byte in an 8-bit code page that cannot hold a new value becomes UTF-8,
    // marked as such, rather than lose the value.
    const TextEncoding encoding = CanEncodeTextLines(text, m_encoding) ? m_encoding : TextEncoding::Utf8;
    WriteTextLines(m_fileName, text, encoding);
}
