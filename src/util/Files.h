#pragma once

#include <QString>
#include <QStringList>

// Known folder identifiers the program asks for.
inline const QString FOLDERID_Downloads = QStringLiteral("{374DE290-123F-4565-9164-39C4925E467B}");

// Adds Line to the end of the file and writes it back whole as UTF-8 text (an older file in another
// encoding is read as it was written).
// When the file cannot be written: unless Quiet, "Could not access " + FileName (caption
// "Access Error"); returns false.
bool AppendLogLine(const QString& FileName, const QString& Line, bool Quiet);

// Copies one file; with Overwrite false an existing Target makes it fail.
bool CopyOneFile(const QString& Source, const QString& Target, bool Overwrite);

// Moves one file, replacing an existing Target, copying across file systems when needed.
bool MoveOneFile(const QString& Source, const QString& Target);

// The whole text of the file, each line followed by "\n"; empty when the file does not exist.
QString ReadTextFile(const QString& FileName);

// Copies every file (not folder) matching SourceMask ("folder/*.*") into TargetFolder, creating
// it with missing parents and overwriting existing copies. Stops at the first failed copy; true
// when every copy succeeded, also when nothing matched.
bool CopyMatchingFiles(const QString& SourceMask, const QString& TargetFolder);

// Copies every file under SourceFolder that TargetFolder does not have yet, sub-folders included,
// making folders as needed; never replaces a file. Names in Skip (file names, any depth) are left
// out. True when every copy succeeded.
bool CopyMissingFiles(const QString& SourceFolder, const QString& TargetFolder, const QStringList& Skip = {});

// Deletes every file in Folder (which ends with '/') whose name matches Mask ("_TC*.html"), read-
// only ones included; files that cannot be deleted are skipped. A link is deleted as a link: what it
// points to is never touched. Does nothing when Folder is empty.
void DeleteMatchingFiles(const QString& Folder, const QString& Mask);

// The name part of Path, cut before the first place where its own extension text occurs
// ("archive.tar.gz" -> "archive.tar", "report.htm.htm" -> "report").
QString FileBaseName(const QString& Path);

// The system's folder with that number (platform::CSIDL_*), ending with '/'. Throws FileError when
// the system has none.
QString GetSpecialFolder(int FolderNumber);

// The system's known folder with that identifier (FOLDERID_*), ending with '/'; empty when none.
QString GetKnownFolder(const QString& FolderGuid);

// The program's temporary-files folder, private to the user (see platform::System::tempFolder),
// ending with '/'.
QString GetTempFolder();

// The operating system's own folder, ending with '/' (empty when there is none).
QString GetWindowsFolder();

// Temporary folder + first three characters of Prefix + Number in hexadecimal + ".TMP". Number 0
// picks a free number and creates the empty file; any other number creates nothing.
QString MakeTempFileName(const QString& Prefix, unsigned Number);

// MakeTempFileName with the prefix "_TC".
QString MakeReportTempFileName(unsigned Number);

// True when Folder holds the database file "presenzo.mdb".
bool DatabaseExists(const QString& Folder);
