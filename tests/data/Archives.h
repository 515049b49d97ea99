#pragma once

// Zip archives for the backup and restore tests, written as a backup or an attacker would.
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QString>
#include <QStringList>

struct ArchiveEntry {
    QString name;
    QByteArray content;
    bool link = false;
};

inline bool writeZip(const QString& path, const QList<ArchiveEntry>& entries) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return false;
    for (const ArchiveEntry& e : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(e.name);
        if (e.link) info.externalAttr = quint32(0120777) << 16;
        if (!file.open(QIODevice::WriteOnly, info)) return false;
        file.write(e.content);
        file.close();
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

// The packed bytes of an archive's first entry and its checksum, as stored.
struct PackedEntry {
    QByteArray packed;
    quint32 crc = 0;
    int method = 0;
};

inline PackedEntry readPacked(const QString& path) {
    PackedEntry result;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.goToFirstFile()) return result;
    QuaZipFileInfo64 info;
    zip.getCurrentFileInfo(&info);
    result.crc = info.crc;
    QuaZipFile file(&zip);
    int level = 0;
    if (!file.open(QIODevice::ReadOnly, &result.method, &level, true)) return result;
    result.packed = file.readAll();
    return result;
}

// An archive whose one entry carries these packed bytes and claims to unpack to Claimed bytes.
inline bool writeZipClaiming(const QString& path, const QString& name, const PackedEntry& entry, quint64 claimed) {
    QuaZip zip(path);
    zip.setZip64Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) return false;
    QuaZipFile file(&zip);
    QuaZipNewInfo info(name);
    info.uncompressedSize = claimed;
    if (!file.open(QIODevice::WriteOnly, info, nullptr, entry.crc, entry.method, Z_DEFAULT_COMPRESSION, true))
        return false;
    file.write(entry.packed);
    file.close();
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

inline QStringList zipNames(const QString& path) {
    QuaZip zip(path);
    zip.open(QuaZip::mdUnzip);
    return zip.getFileNameList();
}

inline QByteArray unzipFirst(const QString& path) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.goToFirstFile()) return {};
    QuaZipFile entry(&zip);
    return entry.open(QIODevice::ReadOnly) ? entry.readAll() : QByteArray();
}

// Every file and folder under Folder with its bytes (folders: empty), by relative name.
inline QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes;
        if (it.fileInfo().isFile()) {
            QFile file(path);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        files.insert(root.relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : ""), bytes);
    }
    return files;
}
