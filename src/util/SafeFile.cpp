#include "util/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/FileAccess.h"
#include "util/Errors.h"

QString CouldNotWriteText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Could not write %1: %2").arg(fileName, reason);
}

SafeFileWriter::SafeFileWriter(const QString& fileName) : m_fileName(fileName), m_file(fileName) {
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly)) fail(m_file.errorString());
}

void SafeFileWriter::fail(const QString& reason) {
    m_file.cancelWriting();
    throw FileError(CouldNotWriteText(m_fileName, reason.isEmpty() ? QStringLiteral("unknown error") : reason));
}

void SafeFileWriter::write(const QByteArray& bytes) {
    if (m_file.write(bytes) != bytes.size()) fail(m_file.errorString());
}

void SafeFileWriter::commit() {
    // QSaveFile only notices a failed write that reached the disk inside write(): small files sit
    // in its buffer until commit(), whose own flush failure it ignores and renames the cut-off
    // file into place anyway. So the buffer is flushed and checked here first.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) fail(m_file.errorString());
    if (!m_file.commit()) fail(m_file.errorString());
}

void SafeFileWriter::cancel() { m_file.cancelWriting(); }

namespace {
bool folderRefusesNewFiles(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.isFile() && !platform::MayWrite(info.absolutePath()) && platform::MayWrite(fileName);
}

// Overwrites the file's own bytes; on failure the old bytes go back into the blocks they held.
void writeInPlace(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw FileError(CouldNotWriteText(fileName, file.errorString()));
    const QByteArray old = file.readAll();
    if (file.seek(0) && file.write(bytes) == bytes.size() && file.flush() && file.resize(bytes.size())) return;
    const QString reason = file.errorString();
    file.unsetError();
    file.seek(0);
    file.write(old);
    file.resize(old.size());
    throw FileError(CouldNotWriteText(fileName, reason));
}
}  // namespace

void WriteFileWhole(const QString& fileName, const QByteArray& bytes, InPlaceWrite inPlace) {
    if (inPlace == InPlaceWrite::WhenFolderLocked && folderRefusesNewFiles(fileName))
        return writeInPlace(fileName, bytes);
    SafeFileWriter writer(fileName);
    writer.write(bytes);
    writer.commit();
}
