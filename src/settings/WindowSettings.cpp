#include "settings/WindowSettings.h"

#include "settings/IniFile.h"

namespace {
QString columnKey(qsizetype index) { return QStringLiteral("Col") + QString::number(index); }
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

QList<int> ReadColumnWidths(const QString& fileName, const QString& section, const QList<int>& current) {
    const IniFile ini(fileName);
    QList<int> widths = current;
    for (qsizetype i = 0; i < widths.size(); ++i) widths[i] = ini.readInteger(section, columnKey(i), widths.at(i));
    return widths;
}

void WriteColumnWidths(const QString& fileName, const QString& section, const QList<int>& widths) {
    IniFile ini(fileName);
    for (qsizetype i = 0; i < widths.size(); ++i) ini.writeInteger(section, columnKey(i), widths.at(i));
    ini.updateFile();
}
