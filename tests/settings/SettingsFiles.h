#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Small file helpers for the settings tests; every path lives in the test's own temporary folder.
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

// A settings file written as an older version or another workstation would: 8-bit, CR LF.
inline void writeIni(const QString& path, const QString& text) {
    QString crlf = text;
    crlf.replace("\n", "\r\n");
    writeBytes(path, crlf.toLocal8Bit());
}
