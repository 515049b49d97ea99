/*
 * Tests LaunchFile, LaunchFileWithParams and OpenInternetAddress against the recording launcher
 * from ScopedServices. Its opened list shows a path given to the desktop's default program, its
 * started list a file run as a program, and its succeed flag forces failure. Scripted prompts
 * supply Yes/No answers and record each message as "caption|text", so error reports can be
 * checked. The file also tests programFromDesktopEntry on desktop-entry text, and GetOpenCommand
 * against a private XDG setup arranged through ScopedEnvironment.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "platform/DefaultPrograms.h"
#include "util/Launch.h"

namespace {
// Sets environment variables for one test and puts the previous values back.
class ScopedEnvironment {
public:
    // Each set or unset saves the prior value and whether the variable existed before changing it,
    // so a name changed twice is saved twice.
    void set(const char* name, const QByteArray& value) {
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    void unset(const char* name) {
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv(name);
    }
    // Restores in reverse order, so the oldest saved state of a name is put back last and wins:
    // set X while unset, then set X again, and the loop first restores the first value, then
    // unsets X.
    ~ScopedEnvironment() {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }

private:
    struct Saved {
        // Points at the caller's string, which must outlive this object; the tests pass string
        // literals.
        const char* name;
        QByteArray value;
        // Separates an unset variable from one set to an empty value, since qgetenv returns empty
        // bytes for both.
        bool wasSet;
    };
    QList<Saved> m_saved;
};

// Creates or truncates the file at path and writes the text as given.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

class LaunchTest : public ::testing::Test {
protected:
    ScopedServices services;
    ScopedPrompts scripted;

    // Makes a file under the services root; when executable is set, it also gets the owner's
    // execute bit, which the tests below show is not enough on its own for LaunchFile to run a
    // file.
    QString makeFile(const QString& name, const QByteArray& content, bool executable) {
        const QString path = QDir(services.root()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return path;
    }
};
}  // namespace

TEST_F(LaunchTest, OpenInternetAddressAskedAndRefusedDoesNotLaunch) {
    // With the ask flag true, OpenInternetAddress first asks a Yes/No question; answering IDNO
    // stops it before the launcher is touched.
    scripted->answers.enqueue(mb::IDNO);
    EXPECT_FALSE(OpenInternetAddress("https://example.org/", true));
    EXPECT_TRUE(services.launcher().opened.isEmpty());
    ASSERT_EQ(scripted->messageCount(), 1);
    EXPECT_EQ(scripted->lastMessage()->text, "Connect to the Internet now?");
    EXPECT_EQ(scripted->lastMessage()->flags, mb::MB_YESNO | mb::MB_ICONQUESTION);
}

TEST_F(LaunchTest, OpenInternetAddressAskedAndAcceptedOpensTheAddress) {
    scripted->answers.enqueue(mb::IDYES);
    EXPECT_TRUE(OpenInternetAddress("https://example.org/", true));
    EXPECT_EQ(services.launcher().opened, QStringList{"https://example.org/"});
}

TEST_F(LaunchTest, OpenInternetAddressReportsABrowserThatWouldNotStart) {
    // With the ask flag false no question comes, so the one expected message is the error. The
    // address still reached the launcher, which reported failure.
    services.launcher().succeed = false;
    scripted->expectMessages(1);
    EXPECT_FALSE(OpenInternetAddress("mailto:someone@example.org", false));
    EXPECT_EQ(services.launcher().opened, QStringList{"mailto:someone@example.org"});
    EXPECT_EQ(scripted->messages(), QStringList{"Launch Error|Could not start your Internet browser"});
    EXPECT_EQ(scripted->lastMessage()->flags, mb::MB_OK);
}

TEST_F(LaunchTest, LaunchFileOpensADocumentWithItsDefaultProgram) {
    const QString document = makeFile("board.html", "<html></html>", false);
    EXPECT_TRUE(LaunchFile(document));
    EXPECT_EQ(services.launcher().opened, QStringList{document});
    EXPECT_TRUE(services.launcher().started.isEmpty());
    EXPECT_EQ(scripted->messageCount(), 0);
}

TEST_F(LaunchTest, LaunchFileOpensADocumentThatHappensToBeExecutable) {
    // A plain text file with the execute bit set is still opened with its default program, not
    // started.
    const QString document = makeFile("notes.txt", "plain text\n", true);
    EXPECT_TRUE(LaunchFile(document));
    EXPECT_EQ(services.launcher().opened, QStringList{document});
    EXPECT_TRUE(services.launcher().started.isEmpty());
}

TEST_F(LaunchTest, LaunchFileStartsAProgram) {
    // A script with a "#!" first line and the execute bit is started, with its own path as the
    // only entry of the started list.
    const QString script = makeFile("tool.sh", "#!/bin/sh\nexit 0\n", true);
    EXPECT_TRUE(LaunchFile(script));
    EXPECT_EQ(services.launcher().started, (QList<QStringList>{{script}}));
    EXPECT_TRUE(services.launcher().opened.isEmpty());
}

TEST_F(LaunchTest, LaunchFileReportsFailure) {
    const QString document = makeFile("report.pdf", "%PDF-1.4", false);
    services.launcher().succeed = false;
    scripted->expectMessages(1);
    EXPECT_FALSE(LaunchFile(document));
    EXPECT_EQ(scripted->messages(), QStringList{"Launch Error|Could not launch " + document});
    EXPECT_EQ(scripted->lastMessage()->flags, mb::MB_OK);
}

TEST_F(LaunchTest, LaunchFileOfSomethingThatDoesNotExistFailsWithoutTheDesktop) {
    const QString missing = QDir(services.root()).filePath("missing.html");
    // Neither a missing path nor an unknown bare name reaches the launcher; each yields its own
    // error, hence two expected messages.
    scripted->expectMessages(2);
    EXPECT_FALSE(LaunchFile(missing));
    EXPECT_FALSE(LaunchFile("no-such-program-presenzo"));
    EXPECT_TRUE(services.launcher().opened.isEmpty());
    EXPECT_TRUE(services.launcher().started.isEmpty());
    EXPECT_EQ(scripted->messages(), (QStringList{"Launch Error|Could not launch " + missing,
                                                 "Launch Error|Could not launch no-such-program-presenzo"}));
}

TEST_F(LaunchTest, LaunchFileWithParamsPassesParamsAsOneArgument) {
    const QString editor = makeFile("editor.sh", "#!/bin/sh\nexit 0\n", true);
    // The whole parameter string, blanks and semicolon included, arrives as one argument after the
    // program.
    EXPECT_TRUE(LaunchFileWithParams(editor, "/data/my queries; rm -rf x.sql"));
    EXPECT_EQ(services.launcher().started, (QList<QStringList>{{editor, "/data/my queries; rm -rf x.sql"}}));

    services.launcher().started.clear();
    // An empty parameter string adds no argument at all, leaving just the program.
    EXPECT_TRUE(LaunchFileWithParams(editor, ""));
    EXPECT_EQ(services.launcher().started, (QList<QStringList>{{editor}}));
}

TEST_F(LaunchTest, LaunchFileWithParamsReportsAProgramThatWouldNotStart) {
    services.launcher().succeed = false;
    scripted->expectMessages(1);
    // "notepad" is not created under the root; with succeed false, the error names the program as
    // it was given.
    EXPECT_FALSE(LaunchFileWithParams("notepad", "query.sql"));
    EXPECT_EQ(scripted->messages(), QStringList{"Launch Error|Could not launch notepad"});
}

// A quoted Exec keeps its blank and loses its quotes; blanks around "=" are allowed; an Exec in
// another group is ignored whether that group comes before or after [Desktop Entry]; Terminal=true
// gives an empty result while Terminal=false does not; empty text gives empty.
TEST(DefaultProgramsTest, ProgramFromDesktopEntryTakesTheFirstWordOfExec) {
    const struct {
        const char* entry;
        const char* expected;
    } cases[] = {
        {"[Desktop Entry]\nName=Editor\nExec=gedit %U\n", "gedit"},
        {"[Desktop Entry]\nExec=\"/opt/My Editor/edit\" %f\n", "/opt/My Editor/edit"},
        {"[Desktop Entry]\nTryExec=probe\nExec = /usr/bin/mousepad\n", "/usr/bin/mousepad"},
        {"[Desktop Entry]\nName=No command\n[Desktop Action new]\nExec=other --new\n", ""},
        {"[Desktop Action new]\nExec=other --new\n[Desktop Entry]\nExec=main %F\n", "main"},
        {"[Desktop Entry]\nExec=vim %F\nTerminal=true\n", ""},
        {"[Desktop Entry]\nExec=gvim -f %F\nTerminal=false\n", "gvim"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(platform::programFromDesktopEntry(c.entry), c.expected);
    }
}

TEST(DefaultProgramsTest, GetOpenCommandOfAnUnknownExtensionIsEmpty) {
    // An unregistered extension and an empty one both give an empty command instead of failing.
    EXPECT_EQ(GetOpenCommand(".presenzo-no-such-type"), "");
    EXPECT_EQ(GetOpenCommand(""), "");
}

TEST(DefaultProgramsTest, GetOpenCommandFindsTheDesktopsDefaultProgram) {
    // The test needs xdg-mime installed, so it is skipped where that tool is absent.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-mime is not installed";
    QTemporaryDir temp;
    QDir root(temp.path());
    root.mkpath("config");
    root.mkpath("data/applications");
    // The private defaults list names the test's own desktop entry as the program for text/plain.
    writeText(root.filePath("config/mimeapps.list"),
              "[Default Applications]\ntext/plain=presenzo-test-editor.desktop\n");
    // xdg-mime passes over a default whose program it cannot find (it reads the first word of Exec
    // unquoted), so the program must exist at a path without blanks. Quoted paths are covered by
    // the desktop-entry table above.
    root.mkpath("editor");
    const QString editor = root.filePath("editor/edit");
    writeText(editor, "#!/bin/sh\n");
    QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
    writeText(
        root.filePath("data/applications/presenzo-test-editor.desktop"),
        ("[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor + " %F\nMimeType=text/plain;\n").toUtf8());

    ScopedEnvironment environment;
    // Clearing every desktop hint keeps xdg-mime on its generic lookup, which reads the defaults
    // list and desktop entries arranged here.
    for (const char* desktopHint : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                    "DESKTOP_SESSION", "XDG_SESSION_DESKTOP"})
        environment.unset(desktopHint);
    // Both the config home and the config search path point at the private folder, so the config
    // search finds only the defaults list written above.
    environment.set("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    environment.set("XDG_CONFIG_DIRS", root.filePath("config").toLocal8Bit());
    environment.set("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
    // The system folders stay: they hold the MIME database that names the type of ".txt".
    environment.set("XDG_DATA_DIRS", root.filePath("data").toLocal8Bit() + ":/usr/local/share:/usr/share");

    // ".txt" and "txt" give the same program, so the leading dot is optional; the result is the
    // first word of Exec, without "%F".
    EXPECT_EQ(GetOpenCommand(".txt"), editor);
    EXPECT_EQ(GetOpenCommand("txt"), editor);
}
