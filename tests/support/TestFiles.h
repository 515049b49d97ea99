#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <stdexcept>
#include <tuple>

#include "settings/IniFile.h"

// Small file helpers for tests; every path lives in the test's own temporary folder.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot create " + path.toStdString());
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file written as an older version or another workstation would: this text, 8-bit,
// CR LF, replacing the file.
inline void writeIni(const QString& path, const QString& text) {
    QString crlf = text;
    crlf.replace("\n", "\r\n");
    writeBytes(path, crlf.toLocal8Bit());
}

// Section, key, value.
using IniValue = std::tuple<QString, QString, QString>;

// Sets these values in a settings file as the program writes it, keeping what else it holds.
inline void writeIni(const QString& path, const QList<IniValue>& values) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    IniFile ini(path);
    for (const auto& [section, key, value] : values) ini.writeString(section, key, value);
    ini.updateFile();
}
