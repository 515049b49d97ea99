#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// The one way the program writes a file: the bytes go to a temporary file beside it, every write
// and the final flush are checked, and only then does the temporary file replace the old one. Any
// failure (a full disk, a folder without write access, a lost share) leaves the old file exactly
// as it was and throws FileError "Could not write <file>: <reason>".
class SafeFileWriter {
public:
    // Opens the temporary file; throws FileError when it cannot be made.
    explicit SafeFileWriter(const QString& fileName);
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // For writers that stream (a zip archive, an image): whatever they write is checked at commit().
    QIODevice& device() { return m_file; }
    const QString& fileName() const { return m_fileName; }

    void write(const QByteArray& bytes);

    // Flushes, checks and puts the file in place. Without a commit (an exception on the way) the
    // temporary file is removed and the old file stays.
    void commit();

    // Gives up: the temporary file goes, the old file stays.
    void cancel();

private:
    [[noreturn]] void fail(const QString& reason);

    QString m_fileName;
    QSaveFile m_file;
};

enum class InPlaceWrite {
    Never,             // a file that cannot be replaced whole is not written
    WhenFolderLocked,  // a folder that refuses new files but lets the file be written: written in
                       // place, and on failure the old bytes are put back before FileError is thrown
};

// Writes the whole file at once through SafeFileWriter.
void WriteFileWhole(const QString& fileName, const QByteArray& bytes, InPlaceWrite inPlace = InPlaceWrite::Never);

// The text of the error for a file that could not be written.
QString CouldNotWriteText(const QString& fileName, const QString& reason);
