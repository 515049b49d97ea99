#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FileRights.h"
#include "FullDisk.h"
#include "TestFiles.h"
#include "util/Errors.h"
#include "util/SafeFile.h"
#include "util/TextFiles.h"

namespace {
// Runs the write on the full disk and returns the error text it threw (empty when it claimed success).
QString failureOf(FullDisk& disk, const std::function<void()>& write) {
    return disk.whileFull([&] {
        try {
            write();
            return QString();
        } catch (const FileError& e) {
            return e.message();
        }
    });
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

// Small files are the ones a buffered write only sends to the disk when the file is closed: a full
// disk must still fail the write, name the file and leave the old one as it was.
TEST(SafeFileTest, AFullDiskFailsEveryWriteAndKeepsTheOldFile) {
    FullDisk disk;
    const QByteArray old = "[Options]\r\nSecurity=1\r\n";
    const struct {
        const char* name;
        std::function<void(const QString&)> write;
    } writers[] = {
        {"whole small", [](const QString& f) { WriteFileWhole(f, "[Options]\r\nSecurity=0\r\n"); }},
        {"whole large", [](const QString& f) { WriteFileWhole(f, QByteArray(300000, 'y')); }},
        {"in place allowed", [](const QString& f) { WriteFileWhole(f, "tiny", InPlaceWrite::WhenFolderLocked); }},
        {"text lines",
         [](const QString& f) {
             WriteTextLines(f, {"[Options]", "Security=0"}, TextEncoding::Utf16LE);
         }},
        {"streamed",
         [](const QString& f) {
             SafeFileWriter writer(f);
             writer.device().write("streamed by another writer");
             writer.commit();
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString file = disk.folder() + "Presenzo.ini";
        writeBytes(file, old);
        const QString error = failureOf(disk, [&] { writer.write(file); });
        EXPECT_TRUE(error.startsWith("Could not write " + file + ": ")) << error.toStdString();
        EXPECT_GT(error.size(), QString("Could not write " + file + ": ").size());
        EXPECT_EQ(readBytes(file), old);
        EXPECT_EQ(filesIn(disk.folder()), QStringList{"Presenzo.ini"});
    }
}

// With room to spare the same writers put the new bytes in place and leave nothing beside them.
TEST(SafeFileTest, WithRoomTheNewBytesReplaceTheOldFile) {
    FullDisk disk;
    const QString file = disk.folder() + "page.html";
    writeBytes(file, "old");
    WriteFileWhole(file, "new page");
    EXPECT_EQ(readBytes(file), "new page");
    SafeFileWriter writer(file);
    writer.write("second ");
    writer.device().write("page");
    writer.commit();
    EXPECT_EQ(readBytes(file), "second page");
    EXPECT_EQ(filesIn(disk.folder()), QStringList{"page.html"});
}

// A folder that refuses new files: a writer that allows it rewrites the file in place, and when the
// disk is full puts the old bytes back, even where the new text is longer than the old.
TEST(SafeFileTest, InPlaceWritesInALockedFolderPutTheOldBytesBack) {
    FullDisk disk;
    const QString folder = disk.folder() + "locked";
    const QString file = folder + "/Presenzo.ini";
    writeBytes(file, QByteArray(5000, 'o'));
    ScopedMode readOnly(folder, 0555);
    ScopedOrdinaryFileRights rights;
    EXPECT_THROW(WriteFileWhole(file, "new"), FileError);
    WriteFileWhole(file, "short", InPlaceWrite::WhenFolderLocked);
    EXPECT_EQ(readBytes(file), "short");
    writeBytes(file, QByteArray(5000, 'o'));
    const QString error =
        failureOf(disk, [&] { WriteFileWhole(file, QByteArray(400000, 'n'), InPlaceWrite::WhenFolderLocked); });
    EXPECT_TRUE(error.startsWith("Could not write " + file)) << error.toStdString();
    EXPECT_EQ(readBytes(file), QByteArray(5000, 'o'));
}
