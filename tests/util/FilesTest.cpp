/*
 * Checks the file helpers on a fresh QTemporaryDir for each test: appending to a log with encoding
 * conversion, copying and moving, reading text with normalised line ends, copying and deleting by
 * mask without following links, looking up system folders through the test system that
 * ScopedServices installs, naming temporary files, and creating the private temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "platform/PrivateFolder.h"
#include "platform/RealServices.h"
#include "util/Errors.h"
#include "util/Files.h"

namespace {
class FilesTest : public ::testing::Test {
protected:
    QTemporaryDir temp;

    QString path(const QString& name) const { return QDir(temp.path()).filePath(name); }
    QString folder() const { return temp.path() + '/'; }

    // Creates any missing parent folders first, so nested names such as "data/a.txt" work, and
    // returns the full path.
    QString write(const QString& name, const QByteArray& content) const {
        const QString target = path(name);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return target;
    }

    static QByteArray read(const QString& fileName) {
        QFile file(fileName);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

// Writes FF FE followed by the string's UTF-16 code units in host order, which forms a valid
// little-endian file only on a little-endian machine.
QByteArray utf16WithMark(const QString& text) {
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);  // the test runs little-endian
}
}  // namespace

TEST_F(FilesTest, AppendLogLineWritesUtf8Text) {
    ScopedPrompts scripted;
    const QString log = path("PresenzoErrors.log");
    // The last argument decides whether a failure is shown: false shows an Access Error message,
    // true stays silent, as the cannot-write test shows.
    EXPECT_TRUE(AppendLogLine(log, "Could not locate My Documents folder", false));
    EXPECT_EQ(read(log), QByteArray("Could not locate My Documents folder\n"));
    EXPECT_TRUE(AppendLogLine(log, "Zweite Zeile: Grüße", false));
    EXPECT_EQ(read(log), QString("Could not locate My Documents folder\nZweite Zeile: Grüße\n").toUtf8());
    EXPECT_EQ(scripted->messageCount(), 0);
}

// A log an older version wrote in UTF-16 goes on as UTF-8, its lines kept.
TEST_F(FilesTest, AppendLogLineKeepsTheLinesOfAFileInAnotherEncoding) {
    const QString log = path("old.log");
    QFile old(log);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An existing UTF-16 file with CRLF line ends is rewritten as UTF-8 with LF, and the new line
    // is appended.
    old.write(utf16WithMark("first\r\nsecond\r\n"));
    old.close();
    EXPECT_TRUE(AppendLogLine(log, "third", true));
    EXPECT_EQ(read(log), QByteArray("first\nsecond\nthird\n"));
}

TEST_F(FilesTest, AppendLogLineWithoutAFileNameWritesNothing) {
    const QString before = QDir::currentPath();
    // Moving the current folder into temp makes any stray file written under an empty name show
    // up. The previous folder is restored afterwards.
    QDir::setCurrent(folder());
    EXPECT_FALSE(AppendLogLine("", "line", true));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(before);
}

TEST_F(FilesTest, AppendLogLineReportsAFileItCannotWrite) {
    ScopedPrompts scripted;
    const QString log = path("no such folder/PresenzoErrors.log");
    // Only the first, non-silent call shows a message. The second adds none, and the file never
    // appears because its folder does not exist.
    scripted->expectMessages(1);
    EXPECT_FALSE(AppendLogLine(log, "line", false));
    EXPECT_EQ(scripted->messages(), QStringList{"Access Error|Could not access " + log});

    EXPECT_FALSE(AppendLogLine(log, "line", true));
    EXPECT_EQ(scripted->messageCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(log));
}

TEST_F(FilesTest, CopyOneFileOverwritesOnlyWhenAsked) {
    const QString source = write("source.txt", "new");
    const QString target = write("target.txt", "old");
    // Without permission to overwrite, the existing target is kept. A missing source fails and
    // creates nothing.
    EXPECT_FALSE(CopyOneFile(source, target, false));
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(CopyOneFile(source, target, true));
    EXPECT_EQ(read(target), "new");
    EXPECT_TRUE(CopyOneFile(source, path("fresh.txt"), false));
    EXPECT_EQ(read(path("fresh.txt")), "new");
    EXPECT_FALSE(CopyOneFile(path("missing.txt"), path("other.txt"), true));
    EXPECT_FALSE(QFileInfo::exists(path("other.txt")));
}

TEST_F(FilesTest, MoveOneFileReplacesAnExistingTarget) {
    const QString source = write("Presenzo.ini", "[Options]\r\n");
    const QString target = write("user/Presenzo.ini", "stale");
    EXPECT_TRUE(MoveOneFile(source, target));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(read(target), "[Options]\r\n");
    // The second move fails because the source is gone, and the target keeps its content.
    EXPECT_FALSE(MoveOneFile(source, target));
    EXPECT_EQ(read(target), "[Options]\r\n");
}

TEST_F(FilesTest, ReadTextFileEndsEveryLineWithALineBreak) {
    // CRLF becomes LF and a final line gains LF. A UTF-16 file with a byte-order mark is decoded.
    // A missing file and an empty file both read as "".
    EXPECT_EQ(ReadTextFile(write("query.sql", "SELECT *\r\nFROM employees")), "SELECT *\nFROM employees\n");
    EXPECT_EQ(ReadTextFile(write("unicode.sql", utf16WithMark("a\r\nb\r\n"))), "a\nb\n");
    EXPECT_EQ(ReadTextFile(path("missing.sql")), "");
    EXPECT_EQ(ReadTextFile(write("empty.sql", "")), "");
}

TEST_F(FilesTest, CopyMatchingFilesCopiesEveryFileButNoFolders) {
    write("data/presenzo.mdb", "db");
    write("data/.hidden", "h");
    write("data/README", "no extension");
    write("data/Reports/board.fr3", "sub-folder");
    write("target/a/b/presenzo.mdb", "old");
    // The "*.*" mask also matches names without a dot and hidden names. Sub-folders are skipped
    // and an existing file is overwritten.
    EXPECT_TRUE(CopyMatchingFiles(path("data/*.*"), path("target/a/b")));
    const QDir target(path("target/a/b"));
    EXPECT_EQ(target.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".hidden", "README", "presenzo.mdb"}));
    EXPECT_EQ(read(target.filePath("presenzo.mdb")), "db");
    EXPECT_FALSE(target.exists("Reports"));
}

TEST_F(FilesTest, CopyMatchingFilesCreatesTheTargetAlsoWhenNothingMatches) {
    write("data/presenzo.mdb", "db");
    // The target chain is created even when nothing matches, and a trailing slash is accepted.
    EXPECT_TRUE(CopyMatchingFiles(path("data/*.csv"), path("new/folder/")));
    EXPECT_TRUE(QFileInfo(path("new/folder")).isDir());
    EXPECT_TRUE(QDir(path("new/folder")).isEmpty());
}

TEST_F(FilesTest, CopyMatchingFilesStopsAtTheFirstFailedCopy) {
    write("data/a.txt", "a");
    write("data/b.txt", "b");
    write("data/c.txt", "c");
    // a.txt is copied, the copy of b.txt fails on the folder in its place, and c.txt is never
    // attempted. This also shows that files are copied in name order.
    QDir().mkpath(path("target/b.txt"));  // a folder where a file should go
    EXPECT_FALSE(CopyMatchingFiles(path("data/*.txt"), path("target")));
    EXPECT_TRUE(QFileInfo::exists(path("target/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("target/c.txt")));
}

TEST_F(FilesTest, DeleteMatchingFilesDeletesOnlyWhatTheMaskNames) {
    for (const char* name : {"_TC1.html", "_TC2A.html", "_TC3.htm", "other.html", "_TC4.html.bak"}) write(name, "x");
    // The read-only _TC5.html is deleted too, because it is not in the expected remainder. The
    // folder _TC6.html matches the mask but survives.
    const QString readOnly = write("_TC5.html", "x");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    QDir().mkpath(path("_TC6.html"));

    DeleteMatchingFiles(folder(), "_TC*.html");

    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"_TC3.htm", "_TC4.html.bak", "other.html"}));
    EXPECT_TRUE(QFileInfo(path("_TC6.html")).isDir());
}

// A link planted under a matching name is removed as a link: neither what it points to nor its
// rights are touched.
TEST_F(FilesTest, DeleteMatchingFilesNeverFollowsALink) {
    QTemporaryDir elsewhere;
    const QString victim = QDir(elsewhere.path()).filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The linked file is made read-only so that any change of rights through the link would show
    // up. One link points to a file and one to a folder.
    QFile::setPermissions(victim, QFileDevice::ReadOwner);
    ASSERT_TRUE(QFile::link(victim, path("_TC7.html")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), path("_TC8.html")));

    DeleteMatchingFiles(folder(), "_TC*.html");

    // Each link itself is removed, while the linked file keeps its content and its read-only mode,
    // and the linked folder remains.
    EXPECT_FALSE(QFileInfo(path("_TC7.html")).isSymLink());
    EXPECT_EQ(read(victim), "keep");
    EXPECT_EQ(QFile::permissions(victim) & (QFileDevice::WriteOwner | QFileDevice::ReadOwner), QFileDevice::ReadOwner);
    EXPECT_TRUE(QFileInfo(elsewhere.path()).isDir());
}

TEST_F(FilesTest, DeleteMatchingFilesWithoutAFolderDeletesNothing) {
    write("_TC1.html", "x");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(temp.path());
    // An empty folder is not taken to mean the current folder.
    DeleteMatchingFiles("", "_TC*.html");
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(path("_TC1.html")));
}

TEST(FileBaseNameTest, CutsBeforeTheFirstOccurrenceOfTheExtension) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/data/archive.tar.gz", "archive.tar"},
        {"report.htm.htm", "report"},
        {"/data/Reports/Hours.fr3", "Hours"},
        {"/folder.with.dots/noext", "noext"},
        {"name.", "name"},
        {"plain", "plain"},
        {"/data/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileBaseName(c.path), c.expected);
    }
}

TEST(FoldersTest, SystemFoldersEndWithASeparator) {
    ScopedServices services;
    // A separator is appended. An empty Windows folder stays "" rather than becoming "/".
    EXPECT_EQ(GetSpecialFolder(5), services.system().folders[5] + '/');
    EXPECT_EQ(GetSpecialFolder(46), services.system().folders[46] + '/');
    EXPECT_EQ(GetTempFolder(), services.system().temp + '/');
    EXPECT_EQ(GetWindowsFolder(), services.system().windows + '/');
    services.system().windows.clear();
    EXPECT_EQ(GetWindowsFolder(), "");
}

TEST(FoldersTest, GetSpecialFolderFailsWhenTheSystemHasNone) {
    ScopedServices services;
    services.system().folders.remove(5);
    // A removed entry and an id the test system never had both throw FileError.
    EXPECT_THROW(GetSpecialFolder(5), FileError);
    EXPECT_THROW(GetSpecialFolder(99), FileError);
}

TEST(FoldersTest, GetKnownFolderAppendsASeparatorOrGivesNothing) {
    class KnownFolders : public TestSystem {
    public:
        // Only the downloads id resolves; any other id gives an empty string, and GetKnownFolder
        // then returns "" without a separator.
        QString knownFolder(const QString& guid) const override {
            return guid == FOLDERID_Downloads ? QStringLiteral("/home/tester/Downloads") : QString();
        }
    };
    ScopedServices services;
    platform::setSystem(std::make_unique<KnownFolders>());
    EXPECT_EQ(GetKnownFolder(FOLDERID_Downloads), "/home/tester/Downloads/");
    EXPECT_EQ(GetKnownFolder("{00000000-0000-0000-0000-000000000000}"), "");
}

TEST(TempFileNameTest, NamesInTheTemporaryFolder) {
    ScopedServices services;
    const QString temp = services.system().temp + '/';
    EXPECT_EQ(MakeReportTempFileName(1), temp + "_TC1.TMP");
    // The prefix is cut to three characters and the number is appended in upper-case hex:
    // "Presenzo" with 255 gives "Pre" + "FF", and "ab" with 0xABCDE gives "abABCDE". A non-zero
    // number only builds a name.
    EXPECT_EQ(MakeTempFileName("Presenzo", 255), temp + "PreFF.TMP");
    EXPECT_EQ(MakeTempFileName("ab", 0xABCDE), temp + "abABCDE.TMP");
    EXPECT_TRUE(QDir(temp).isEmpty());  // a chosen number creates nothing
}

TEST(TempFileNameTest, NumberZeroCreatesAFreshEmptyFile) {
    ScopedServices services;
    // Zero chooses a fresh hex number and creates the empty file, so two calls give two different
    // existing files.
    const QString first = MakeReportTempFileName(0);
    const QString second = MakeReportTempFileName(0);
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(
            QRegularExpression("^" + QRegularExpression::escape(services.system().temp) + "/_TC[0-9A-F]+\\.TMP$")
                .match(name)
                .hasMatch());
        EXPECT_TRUE(QFileInfo(name).isFile());
        EXPECT_EQ(QFileInfo(name).size(), 0);
    }
}

TEST(TempFileNameTest, NumberZeroFailsWithoutATemporaryFolder) {
    ScopedServices services;
    // Pointing temp at a folder that does not exist makes number zero throw instead of returning a
    // name.
    services.system().temp = services.root() + "/no-such-folder";
    EXPECT_THROW(MakeReportTempFileName(0), FileError);
}

TEST_F(FilesTest, DatabaseExistsLooksForTheDatabaseFile) {
    write("data/presenzo.mdb", "db");
    // Only a file named presenzo.mdb counts, with or without a trailing slash. A folder with that
    // name does not.
    QDir().mkpath(path("folder-named/presenzo.mdb"));
    EXPECT_TRUE(DatabaseExists(path("data")));
    EXPECT_TRUE(DatabaseExists(path("data/")));
    EXPECT_FALSE(DatabaseExists(folder()));
    EXPECT_FALSE(DatabaseExists(path("missing")));
    EXPECT_FALSE(DatabaseExists(path("folder-named")));
}

TEST_F(FilesTest, CopyMissingFilesFillsGapsAndNeverReplaces) {
    write("shipped/Presenzo.ini", "[Options]\nFont=DejaVu Sans\n");
    write("shipped/Reports/Staff/List.fr3", "<report/>");
    write("shipped/presenzo.mdb", "demo");
    write("office/Presenzo.ini", "[Options]\nFont=Office's own\n");

    // Copies recursively into missing sub-folders, never replaces an existing file, and skips the
    // names in the list. A missing source gives false.
    EXPECT_TRUE(CopyMissingFiles(path("shipped"), path("office"), {"presenzo.mdb"}));
    EXPECT_EQ(read(path("office/Presenzo.ini")), "[Options]\nFont=Office's own\n");
    EXPECT_EQ(read(path("office/Reports/Staff/List.fr3")), "<report/>");
    EXPECT_FALSE(QFileInfo::exists(path("office/presenzo.mdb")));

    EXPECT_FALSE(CopyMissingFiles(path("no-such-folder"), path("office")));
}

namespace {
unsigned modeOf(const QString& path) {
    struct stat info {};
    // lstat reports a link's own mode, not its target's. Only the permission and special bits are
    // kept, and a failed call gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}
}  // namespace

// The program's temporary folder is the user's own (mode 0700); whatever someone else put at its
// usual name (a link, an open folder, a folder of another user) is passed over, never used.
TEST(PrivateFolderTest, IsMadeClosedAndNeverTakenOverFromSomeoneElse) {
    QTemporaryDir parent;
    // The first call creates the folder with mode 0700. A second call finds it acceptable and
    // returns the same path.
    const QString made = platform::PrivateFolderUnder(parent.path(), "presenzo-1");
    EXPECT_EQ(made, parent.path() + "/presenzo-1");
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(platform::PrivateFolderUnder(parent.path(), "presenzo-1"), made);  // kept from run to run

    QTemporaryDir attacker;
    struct Case {
        const char* name;
        std::function<void(const QString&)> plant;
    };
    // Each case plants something at the usual name. The function must then return another path
    // that IsPrivateFolder accepts and that is not a link.
    const QList<Case> cases = {
        {"a link", [&](const QString& at) { QFile::link(attacker.path(), at); }},
        {"an open folder",
         [](const QString& at) {
             QDir().mkpath(at);
             ::chmod(QFile::encodeName(at).constData(), 0777);
         }},
        {"a folder of another user",
         [](const QString& at) {
             QDir().mkpath(at);
             ::chmod(QFile::encodeName(at).constData(), 0700);
             if (::chown(QFile::encodeName(at).constData(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give away";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString usual = parent.path() + "/" + c.name;
        c.plant(usual);
        const QString folder = platform::PrivateFolderUnder(parent.path(), c.name);
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_NE(folder, usual);
        EXPECT_TRUE(platform::IsPrivateFolder(folder));
        EXPECT_FALSE(QFileInfo(folder).isSymLink());
    }
    // Nothing was written through the planted link into the folder it points to.
    EXPECT_TRUE(QDir(attacker.path()).isEmpty());

    // The real system's temporary folder passes IsPrivateFolder and differs from the shared temp
    // path.
    const QString temp = platform::RealSystem().tempFolder();
    EXPECT_TRUE(platform::IsPrivateFolder(temp)) << temp.toStdString();
    EXPECT_NE(QDir(temp), QDir(QDir::tempPath()));
}
