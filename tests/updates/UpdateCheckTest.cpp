/*
 * Checks the update check end to end against a local HTTPS server whose certificate the fixture's
 * trusted authority signs. Each test publishes an info file, runs CheckForUpdate the way the Help
 * menu does, and then compares three things: the full list of scripted messages in order, the
 * saved pz.ini, and the status texts of the download window. The check first requests the empty
 * probe file and then pz.ini. SetUp points the config at the fixture server and answers the probe,
 * so a test only has to publish pz.ini, or swap the server for one that misbehaves.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStatusBar>
#include <QTcpServer>
#include <memory>

#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "TlsTestServer.h"
#include "settings/Config.h"
#include "updates/DownloadProgress.h"
#include "updates/Downloader.h"
#include "updates/Maker.h"
#include "updates/UpdateCheck.h"
#include "updates/ui/UpdateCommands.h"
#include "updates/ui/fDownloadDialog.h"

namespace {
// Returns a marker instead of an empty array, so a missing file never compares equal to published
// content, not even to an empty body.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT here returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An address on 127.0.0.1 where nothing listens.
QString closedServer() {
    // Binding port 0 makes the system pick a free port. Once the probe closes, nothing listens on
    // it, so connecting there fails at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1/").arg(port);
}

// m_previous is default-constructed before the constructor body runs, so it holds the default
// locale as it was before the change, and the destructor puts that one back.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// The update check against an HTTPS server of the test's own, whose certificate comes from a test
// authority the test trusts. The information file lands in the test's machine folder.
class UpdateCheckTest : public ::testing::Test {
protected:
    // The certificate check comes first because every HTTPS expectation below depends on it. The
    // machine folder is created so that the check has somewhere to save pz.ini.
    void SetUp() override {
        ASSERT_TRUE(TestCertificates::get().error.isEmpty()) << TestCertificates::get().error.toStdString();
        config.MachineDataPath = services.root() + "/shared/Documents/Quorvane/";
        QDir().mkpath(config.MachineDataPath);
        config.UpdateServer = server.baseUrl();
        server.answerFile("/download/updates/empty.txt", "");
        // Every test compares the whole list of messages shown, in order.
        scripted->allowUnscripted();
    }

    QString infoFile() const { return config.MachineDataPath + "pz.ini"; }
    void publish(const QByteArray& iniText) { server.answerFile("/download/updates/pz.ini", iniText); }
    // Builds the exact bytes that a test publishes and later expects to find saved unchanged, with
    // CRLF line ends.
    static QByteArray versionFile(const QByteArray& version) { return "[Presenzo]\r\nVersion=" + version + "\r\n"; }

    // Runs the check as the Help menu does; the download window's texts are collected.
    void check(const UpdateCheckLimits& limits = {}) {
        // The parent is nullptr. The callback runs when the download window is created and
        // subscribes to its status texts, so statusTexts stays empty whenever the window is never
        // made.
        CheckForUpdate(
            nullptr, config,
            [this](TfrmDownloadDialog& window) {
                QObject::connect(&window, &TfrmDownloadDialog::StatusTextChanged,
                                 [this](const QString& text) { statusTexts << text; });
            },
            limits);
    }
    QStringList messages() { return scripted->messages(); }

    ScopedServices services;
    ScopedPrompts scripted;
    ScopedTrustedAuthority trust;
    TlsTestServer server;
    TConfig config;
    QStringList statusTexts;
};
}  // namespace

// Every version whose whole number is 4 counts as up to date. "4.9" and "4.01" are not newer, and
// " 4.5 " shows that blanks around the value are ignored. The published file is saved byte for
// byte each time.
TEST_F(UpdateCheckTest, VersionsUpToTheWholeNumberOfTheRunningOneAreUpToDate) {
    for (const char* version : {"4", "4.0", "3.9", "4.9", "4.01", " 4.5 "}) {
        scripted->shown.clear();
        publish(versionFile(version));
        check();
        EXPECT_EQ(messages(), QStringList{"Information|Your version is up to date."}) << version;
        EXPECT_EQ(readFile(infoFile()), versionFile(version)) << version;
    }
    EXPECT_TRUE(services.launcher().opened.isEmpty());
}

TEST_F(UpdateCheckTest, AHigherWholeNumberIsAnnouncedAndTheProductPageOpensOnRequest) {
    const struct {
        const char* version;
        const char* shown;
        int answer;
    } cases[] = {{"5", "5", mb::IDYES}, {"5.2", "5.2", mb::IDNO}, {"12.75", "12.75", mb::IDNO}};
    for (const auto& c : cases) {
        scripted->shown.clear();
        services.launcher().opened.clear();
        publish(versionFile(c.version));
        scripted->answers.clear();
        scripted->answers << mb::IDOK << c.answer;
        check();
        ASSERT_EQ(messages().size(), 2) << c.version;
        EXPECT_EQ(messages()[0], QString("Information|Presenzo version %1 is now available.").arg(c.shown));
        EXPECT_EQ(messages()[1],
                  QString("Confirmation|Would you like to open the Presenzo web page to get version %1?").arg(c.shown));
        EXPECT_EQ(services.launcher().opened, c.answer == mb::IDYES ? QStringList{ProductPageAddress} : QStringList())
            << c.version;
        // Nothing is ever downloaded to be run.
        EXPECT_TRUE(services.launcher().started.isEmpty());
        // No requested path contains "pzsetup".
        EXPECT_EQ(server.requestedPaths.filter("pzsetup").size(), 0);
    }
}

const QString kUnreadable = "Warning|The update server's answer could not be read.";
const QString kUnreachable = "Warning|The update server could not be reached.";

// Every answer must be refused: wrong section, wrong key, empty, non-text bytes before or after a
// valid file, a trailing NUL, invalid bytes in the value, or an HTML page. Each refusal leaves the
// previously saved file untouched.
TEST_F(UpdateCheckTest, AnAnswerThatIsNoSettingsFileWithTheSectionAndKeyCannotBeRead) {
    writeFile(infoFile(), versionFile("4.1"));
    QByteArray binary;
    // Builds 4096 bytes that are not text.
    for (int i = 0; i < 4096; ++i) binary += char((i * 7919) % 256);
    for (const QByteArray& text :
         {QByteArray("[Other]\r\nVersion=9\r\n"), QByteArray("[Presenzo]\r\nBuild=9\r\n"), QByteArray(), binary,
          binary + versionFile("9"), versionFile("9") + QByteArray(1, '\0'),
          QByteArray("[Presenzo]\r\nVersion=9\xff\xfe\r\n"), QByteArray("<html><body>Not found</body></html>")}) {
        scripted->shown.clear();
        publish(text);
        check();
        EXPECT_EQ(messages(), QStringList{kUnreadable}) << text.left(40).toStdString();
        EXPECT_EQ(readFile(infoFile()), versionFile("4.1"));
    }
}

// Covers words, a comma decimal, special float names, overflow, 5000 digits, a negative number, an
// over-long number, extra or empty dot groups, a leading dot, and hex. Each one is refused and the
// old file is kept.
TEST_F(UpdateCheckTest, AnAbsurdVersionCannotBeReadAndKeepsThePreviousFile) {
    writeFile(infoFile(), versionFile("4.1"));
    for (const QByteArray& version :
         {QByteArray("five"), QByteArray("4,1"), QByteArray("5.x"), QByteArray("nan"), QByteArray("inf"),
          QByteArray("1e308"), QByteArray(5000, '9'), QByteArray("-7"), QByteArray("1234567"), QByteArray("1.2.3.4.5"),
          QByteArray("5..2"), QByteArray(".5"), QByteArray("0x10")}) {
        scripted->shown.clear();
        publish(versionFile(version));
        check();
        EXPECT_EQ(messages(), QStringList{kUnreadable}) << version.left(40).toStdString();
        EXPECT_EQ(readFile(infoFile()), versionFile("4.1")) << version.left(40).toStdString();
    }
    // Only pz.ini remains in the machine folder, so a refused answer leaves no partial or
    // temporary file behind.
    EXPECT_EQ(QDir(config.MachineDataPath).entryList(QDir::Files), QStringList{"pz.ini"});
}

TEST_F(UpdateCheckTest, DottedVersionsCompareTheirFirstNumber) {
    publish(versionFile("4.1.3"));
    check();
    EXPECT_EQ(messages(), QStringList{"Information|Your version is up to date."});
    scripted->shown.clear();
    scripted->answers.clear();
    scripted->answers << mb::IDOK << mb::IDNO;
    publish(versionFile("5.0.2"));
    check();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages()[0], "Information|Presenzo version 5.0.2 is now available.");
}

// A 2 GiB stream is served under a 64 KiB first limit, once with the stream's announced flag set
// and once without it.
TEST_F(UpdateCheckTest, AHugeAnswerEndsAtTheLimitAndCannotBeRead) {
    writeFile(infoFile(), versionFile("4.1"));
    const qint64 twoGiB = qint64(2) << 30;
    for (bool announced : {true, false}) {
        TlsTestServer huge;
        huge.answerFile("/download/updates/empty.txt", "");
        huge.answerStream("/download/updates/pz.ini", {twoGiB, announced, 0});
        config.UpdateServer = huge.baseUrl();
        scripted->shown.clear();
        check({64 * 1024, 60000});
        EXPECT_EQ(messages(), QStringList{kUnreadable}) << announced;
        // The 64 MiB bound leaves room for data already in flight beyond the 64 KiB limit, while
        // still proving that the download stopped early.
        EXPECT_LT(huge.streamedBytes, qint64(64) << 20) << "the rest of the 2 GiB was never asked for";
        EXPECT_EQ(readFile(infoFile()), versionFile("4.1"));
    }
}

TEST_F(UpdateCheckTest, ATricklingAnswerEndsWithTheWholeChecksTimeLimit) {
    // A slow server trickles 1000 bytes, once at 5000 ms and once at 100 ms per step. With a 1500
    // ms limit the check must give up as unreadable well within 15 s, whatever the pace.
    for (int intervalMs : {5000, 100}) {
        TlsTestServer slow;
        slow.answerFile("/download/updates/empty.txt", "");
        slow.answerStream("/download/updates/pz.ini", {1000, false, intervalMs});
        config.UpdateServer = slow.baseUrl();
        scripted->shown.clear();
        QElapsedTimer took;
        took.start();
        check({64 * 1024, 1500});
        EXPECT_EQ(messages(), QStringList{kUnreadable}) << intervalMs;
        EXPECT_LT(took.elapsed(), 15000) << "bounded by the limit, not by the answer";
    }
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersCouldNotBeReached) {
    // TCP connects but the TLS handshake never finishes. That counts as unreachable, not
    // unreadable, and the window never opens.
    QTcpServer silent;  // takes connections and never speaks TLS
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    config.UpdateServer = QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort());
    QElapsedTimer took;
    took.start();
    check({64 * 1024, 1500});
    EXPECT_EQ(messages(), QStringList{kUnreachable});
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_FALSE(statusTexts.contains("Loading")) << "the window never showed";
}

TEST_F(UpdateCheckTest, AServerWithAnUntrustedCertificateIsRefused) {
    // The false argument gives this server a certificate that the trusted authority did not sign
    // (as the test name says). The handshake fails before any HTTP request, so no path is
    // recorded. The message carries a reason after its fixed prefix.
    TlsTestServer stranger(false);
    stranger.answerFile("/download/updates/empty.txt", "");
    stranger.answerFile("/download/updates/pz.ini", versionFile("9"));
    config.UpdateServer = stranger.baseUrl();
    writeFile(infoFile(), versionFile("4.1"));
    check();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Warning|could not check for a new version: ")) << messages()[0].toStdString();
    EXPECT_GT(messages()[0].size(), QString("Warning|could not check for a new version: ").size());
    EXPECT_TRUE(stranger.requestedPaths.isEmpty());
    EXPECT_EQ(readFile(infoFile()), versionFile("4.1"));
    EXPECT_FALSE(statusTexts.contains("Loading"));
}

TEST_F(UpdateCheckTest, AnAddressWithoutHttpsIsRefusedWithoutConnecting) {
    // The address is refused before any connection is made. The message names the full probe
    // address, which shows the probe path appended to the configured base.
    config.UpdateServer = "http://127.0.0.1:1/";
    check();
    EXPECT_EQ(messages(), QStringList{"Warning|could not check for a new version: "
                                      "http://127.0.0.1:1/download/updates/empty.txt is not an HTTPS address"});
}

TEST_F(UpdateCheckTest, AStatusOtherThanOkBelowFourHundredShowsTheServersStatusText) {
    writeFile(infoFile(), versionFile("4.1"));
    // A 301 produces the server's own status text. The recorded paths show the probe, then pz.ini,
    // and no followed redirect.
    server.answer("/download/updates/pz.ini", {301, "Moved Permanently", "moved"});
    check();
    EXPECT_EQ(messages(), QStringList{"Warning|Moved Permanently"});
    EXPECT_EQ(readFile(infoFile()), versionFile("4.1"));
    EXPECT_EQ(server.requestedPaths, (QStringList{"/download/updates/empty.txt", "/download/updates/pz.ini"}));
}

TEST_F(UpdateCheckTest, AnUnreachableServerOrAFailedRequestIsSaid) {
    writeFile(infoFile(), versionFile("4.1"));
    // With nothing listening, the connection fails outright and the window never shows.
    config.UpdateServer = closedServer();
    check();
    EXPECT_EQ(messages(), QStringList{kUnreachable});
    EXPECT_FALSE(statusTexts.contains("Loading"));  // the window never showed

    // The probe answers, the file does not.
    config.UpdateServer = server.baseUrl();
    // The probe succeeds but pz.ini returns 404, which counts as unreadable rather than
    // unreachable. The old file stays.
    server.answer("/download/updates/pz.ini", {404, "Not Found", "gone"});
    scripted->shown.clear();
    check();
    EXPECT_EQ(messages(), QStringList{kUnreadable});
    EXPECT_EQ(readFile(infoFile()), versionFile("4.1"));

    // The probe itself fails with an error status.
    server.answer("/download/updates/empty.txt", {500, "Internal Server Error", ""});
    statusTexts.clear();
    scripted->shown.clear();
    check();
    EXPECT_EQ(messages(), QStringList{kUnreadable});
    EXPECT_FALSE(statusTexts.contains("Loading"));
}

TEST_F(UpdateCheckTest, TheDownloadWindowShowsTheTransferAsItGoes) {
    // The 5000 padding characters are comments in the settings text. They make the body large
    // enough to produce progress texts and still leave the version readable.
    const QByteArray body = versionFile("4.2") + QByteArray(5000, ';');
    publish(body);
    check();
    const QString size = QString::number(body.size());
    ASSERT_TRUE(statusTexts.contains("Loading")) << statusTexts.join(" | ").toStdString();
    // The four texts must appear in this order: Loading, the announced total, the full count, and
    // finally Done. lastIndexOf is used because Done may appear more than once.
    const qsizetype loading = statusTexts.indexOf("Loading");
    const qsizetype begin = statusTexts.indexOf("Transfering: " + size);
    const qsizetype whole = statusTexts.indexOf(size + " bytes of " + size + " bytes.");
    const qsizetype done = statusTexts.lastIndexOf("Done");
    EXPECT_LT(loading, begin) << statusTexts.join(" | ").toStdString();
    EXPECT_LT(begin, whole) << statusTexts.join(" | ").toStdString();
    EXPECT_LT(whole, done) << statusTexts.join(" | ").toStdString();
    EXPECT_EQ(messages(), QStringList{"Information|Your version is up to date."});
}

TEST_F(UpdateCheckTest, ACommaLocaleReadsTheDotNumberAndShowsItsOwnSeparator) {
    // Under a comma locale the dot in the file is still read as a decimal point, but the version
    // is shown with the locale's separator, so 6.25 is displayed as 6,25.
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    publish(versionFile("4.1"));
    check();
    EXPECT_EQ(messages(), QStringList{"Information|Your version is up to date."});
    publish(versionFile("6.25"));
    scripted->shown.clear();
    scripted->answers.clear();
    scripted->answers << mb::IDOK << mb::IDNO;
    check();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages()[0], "Information|Presenzo version 6,25 is now available.");
    // VersionAvailableText formats a reading directly, without any network call.
    EXPECT_EQ(VersionAvailableText(ReadVersionInfo(versionFile("4.1"))), "Presenzo version 4,1 is now available.");
}

TEST_F(UpdateCheckTest, BasicAuthenticationIsSentOnlyWhenAUserNameIsSet) {
    // Calls Downloader directly. The first request carries no Authorization header. The second,
    // with a user name set, sends Basic credentials and the Accept header.
    Downloader plain;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    const DownloadResult dbg = plain.Get(QUrl(server.baseUrl() + "download/updates/empty.txt"), &sink);
    EXPECT_EQ(dbg.kind, DownloadResult::Ok) << dbg.status << " " << dbg.reason.toStdString();
    Downloader withUser;
    withUser.UserName = "user";
    withUser.Password = "pw";
    EXPECT_EQ(withUser.Get(QUrl(server.baseUrl() + "download/updates/empty.txt"), &sink).kind, DownloadResult::Ok);
    ASSERT_EQ(server.requestHeaders.size(), 2);
    EXPECT_FALSE(server.requestHeaders[0].toLower().contains("authorization"));
    EXPECT_TRUE(server.requestHeaders[1].contains("Authorization: Basic dXNlcjpwdw=="))
        << server.requestHeaders[1].toStdString();
    EXPECT_TRUE(server.requestHeaders[1].contains("Accept: text/html, */*"));
}

TEST(DownloadProgressTest, TextsAndBarFollowTheTransfer) {
    // WorkBegin(0) means the size is unknown, so Work shows only a byte count and leaves position
    // at 0. A known size sets maximum, and Work then moves position. WorkEnd returns position to
    // 0.
    DownloadProgress p;
    p.Start();
    EXPECT_EQ(p.text, "Loading");
    p.WorkBegin(0);  // size unknown: the text stays
    EXPECT_EQ(p.text, "Loading");
    p.Work(120);
    EXPECT_EQ(p.text, "120 bytes.");
    EXPECT_EQ(p.position, 0);
    p.Status("Connected");
    EXPECT_EQ(p.text, "Connected");
    p.WorkBegin(2000);
    EXPECT_EQ(p.text, "Transfering: 2000");
    EXPECT_EQ(p.maximum, 2000);
    p.Work(500);
    EXPECT_EQ(p.text, "500 bytes of 2000 bytes.");
    EXPECT_EQ(p.position, 500);
    p.WorkEnd();
    EXPECT_EQ(p.text, "Done");
    EXPECT_EQ(p.position, 0);
}

TEST(VersionInfoTest, ReadsTheVersionWithADotWhateverTheLocale) {
    ScopedServices services;
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char* text;
        bool readable;
        int major;
        double version;
        bool newer;
    } cases[] = {
        {"[Presenzo]\nVersion=4.1\n", true, 4, 4.1, false},
        {"[presenzo]\nversion=5\n", true, 5, 5, true},
        {"[Presenzo]\nVersion= 6.25.1 \n", true, 6, 6.25, true},
        {"[Presenzo]\nVersion=4,1\n", false, 0, 0, false},
        {"[Presenzo]\nVersion=-7\n", false, 0, 0, false},
        {"[Presenzo]\nVersion=\n", false, 0, 0, false},
        {"", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        const VersionReading r = ReadVersionInfo(c.text);
        EXPECT_EQ(r.readable, c.readable) << c.text;
        if (!c.readable) continue;
        EXPECT_EQ(r.major, c.major) << c.text;
        EXPECT_DOUBLE_EQ(r.version, c.version) << c.text;
        EXPECT_EQ(IsNewerVersion(r), c.newer) << c.text;
    }
}
