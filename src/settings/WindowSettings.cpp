/*
 * Reads and writes a window's placement and a grid's column widths as integer keys of one section
 * of an ini file, opening the file afresh through IniFile on each call. Reads fall back, key by
 * key, on the values the caller passes in. A missing or unreadable key therefore leaves that value
 * unchanged. Writes change only keys of their own section and then save the whole file with
 * updateFile. Column widths are keyed by column name, and savedByIndex also lets ReadColumnWidths
 * accept the older "Col0", "Col1", ... layout by position.
 */
#include "settings/WindowSettings.h"

#include "settings/IniFile.h"

namespace {
QString indexKey(qsizetype index) { return QStringLiteral("Col") + QString::number(index); }

// Widths saved by an older version: "Col" and the column's position, one key per column.
bool savedByIndex(const IniFile& ini, const QString& section, const QStringList& keys) {
    // Any named key already present means the section uses the named layout.
    for (const QString& key : keys)
        if (ini.valueExists(section, key)) return false;
    // The old layout has exactly one key per column, so more or fewer keys rule it out; three
    // columns need exactly Col0, Col1 and Col2.
    if (ini.keys(section).size() != keys.size()) return false;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (!ini.valueExists(section, indexKey(i))) return false;
    return true;
}
}  // namespace

WindowPlacement ReadWindowPlacement(const QString& fileName, const QString& section, const WindowPlacement& current) {
    const IniFile ini(fileName);
    WindowPlacement placement;
    placement.Height = ini.readInteger(section, QStringLiteral("Height"), current.Height);
    placement.Left = ini.readInteger(section, QStringLiteral("Left"), current.Left);
    placement.Top = ini.readInteger(section, QStringLiteral("Top"), current.Top);
    placement.Width = ini.readInteger(section, QStringLiteral("Width"), current.Width);
    placement.Maximized = ini.readBool(section, QStringLiteral("Maximized"), current.Maximized);
    return placement;
}

void WriteWindowPlacement(const QString& fileName, const QString& section, const WindowPlacement& placement) {
    IniFile ini(fileName);
    ini.writeInteger(section, QStringLiteral("Height"), placement.Height);
    ini.writeInteger(section, QStringLiteral("Left"), placement.Left);
    ini.writeInteger(section, QStringLiteral("Top"), placement.Top);
    ini.writeInteger(section, QStringLiteral("Width"), placement.Width);
    ini.writeBool(section, QStringLiteral("Maximized"), placement.Maximized);
    ini.updateFile();
}

QList<int> ReadColumnWidths(const QString& fileName, const QString& section, const QStringList& keys,
                            const QList<int>& current) {
    const IniFile ini(fileName);
    QList<int> widths = current;
    // The result always has one entry per key: extra widths are dropped, and added columns start
    // at 0 unless the file holds their key.
    widths.resize(keys.size());
    const bool byIndex = savedByIndex(ini, section, keys);
    for (qsizetype i = 0; i < keys.size(); ++i)
        widths[i] = ini.readInteger(section, byIndex ? indexKey(i) : keys.at(i), widths.at(i));
    return widths;
}

void WriteColumnWidths(const QString& fileName, const QString& section, const QStringList& keys,
                       const QList<int>& widths) {
    IniFile ini(fileName);
    // Only as many keys as there are widths count; with 5 keys and 3 widths, the last 2 keys are
    // treated as gone.
    const QStringList wanted = keys.mid(0, widths.size());
    for (const QString& key : ini.keys(section))
        if (!wanted.contains(key, Qt::CaseInsensitive)) ini.deleteKey(section, key);
    for (qsizetype i = 0; i < wanted.size(); ++i) ini.writeInteger(section, wanted.at(i), widths.at(i));
    ini.updateFile();
}
