/*
 * Checks an update server for a newer version with two transfers that share one size limit and one
 * deadline: first a probe of a small file, then the information file, which is read into memory.
 * The body must be UTF-8 text without control characters and must hold a dotted version under a
 * fixed section and key. It is parsed through a temporary settings file, because the settings
 * reader takes only file names. Only a readable body is written whole to the caller's info file,
 * and the outcome's kind then picks the text and caption of the box. A failed transfer becomes an
 * outcome kind according to how the downloader reports it.
 */
#include "updates/UpdateCheck.h"

#include <QBuffer>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <cmath>

#include "settings/IniFile.h"
#include "updates/Downloader.h"
#include "updates/Maker.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/Files.h"
#include "util/SafeFile.h"

namespace {
const QString kSection = QStringLiteral("Presenzo");
const QString kKey = QStringLiteral("Version");

QString serverBase(QString server) {
    server = server.trimmed();
    if (server.isEmpty()) server = QStringLiteral("https://www.quorvane.com/");
    if (!server.endsWith('/')) server += '/';
    return server;
}

// A settings file is text: UTF-8 (ASCII included) without NUL or other control characters.
bool isSettingsText(const QByteArray& bytes) {
    // The decoder keeps an error flag, so invalid UTF-8 anywhere in the body is caught once the
    // whole body is decoded; tab, CR and LF are the only control characters let through.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError()) return false;
    for (QChar c : text)
        if (c.unicode() < 32 && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// The settings-file reader works on files: the text goes through a private temporary one. Empty
// when the file has no such section and key.
std::optional<QString> versionValue(const QByteArray& fileText) {
    // The file is closed before IniFile opens it, so the written bytes are on disk; QTemporaryFile
    // deletes it when this function returns, after the value has been read.
    QTemporaryFile file(GetTempFolder() + QStringLiteral("pzXXXXXX.ini"));
    if (!file.open()) throw FileError(QStringLiteral("Could not create a temporary file in ") + GetTempFolder());
    file.write(fileText);
    file.close();
    const IniFile ini(file.fileName());
    if (!ini.valueExists(kSection, kKey)) return std::nullopt;
    return ini.readString(kSection, kKey, QString());
}

// Dotted numbers of sane length: at most four parts of at most six digits each.
bool isVersionText(const QString& text) {
    // Example: "5.2.7" and "12" match, while "5.", "v5" and a five-part version do not, so the
    // later split always yields parts made only of digits.
    static const QRegularExpression version(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6}){0,3}$"));
    return version.match(text).hasMatch();
}

bool storeWhole(const QString& fileName, const QByteArray& bytes, QString* error) {
    try {
        WriteFileWhole(fileName, bytes);
        return true;
    } catch (const FileError& e) {
        *error = e.message();
        return false;
    }
}

// A failed transfer: a server that never answered could not be reached; one that did, gave an
// answer that cannot be used.
UpdateCheckOutcome failureOf(const DownloadResult& result) {
    // Refused keeps the downloader's reason as an Error, and Unexpected keeps it as a Warning
    // shown as is; any other failure becomes Unreadable when the server connected and Unreachable
    // when it did not.
    switch (result.kind) {
        case DownloadResult::Refused: return {UpdateCheckOutcome::Error, {}, result.reason};
        case DownloadResult::Unexpected: return {UpdateCheckOutcome::Warning, {}, result.reason};
        default: return {result.connected ? UpdateCheckOutcome::Unreadable : UpdateCheckOutcome::Unreachable, {}, {}};
    }
}
}  // namespace

VersionReading ReadVersionInfo(const QByteArray& fileText) {
    VersionReading reading;
    if (!isSettingsText(fileText)) return reading;
    const std::optional<QString> value = versionValue(fileText);
    if (!value) return reading;
    reading.text = value->trimmed();
    if (!isVersionText(reading.text)) return reading;
    // Example: "5.2.7" gives major 5 and version 5.2, read from "5.2"; "4" gives major 4 and
    // version 4. The pattern check above means DotTextToFloat cannot throw here.
    const QStringList parts = reading.text.split('.');
    reading.major = parts[0].toInt();
    reading.version = DotTextToFloat(parts.mid(0, 2).join('.'));
    reading.readable = true;
    return reading;
}

bool IsNewerVersion(const VersionReading& reading) {
    // Only whole-number parts are compared: with a running version of 4.1, a reading of 5 is newer
    // but 4.9 is not.
    return reading.readable && reading.major > int(std::trunc(ProgramVersion));
}

QString VersionShownText(const VersionReading& reading) {
    // Three or more parts are returned as written; one or two parts come from version in the
    // user's locale, so "5.2" reads "5,2" where the comma is the decimal sign, and "5.10" reads as
    // 5.1.
    if (reading.text.count('.') > 1) return reading.text;
    return QLocale().toString(reading.version, 'g', QLocale::FloatingPointShortest);
}

QString VersionAvailableText(const VersionReading& reading) {
    return QStringLiteral("Presenzo ") + QStringLiteral("version") + ' ' + VersionShownText(reading) + ' ' +
           QStringLiteral("is now available.");
}

QString UpdateCheckOutcome::text() const {
    switch (kind) {
        case UpToDate: return QStringLiteral("Your version is up to date.");
        case NewVersion: return VersionAvailableText(reading);
        case Unreachable: return QStringLiteral("The update server could not be reached.");
        case Unreadable: return QStringLiteral("The update server's answer could not be read.");
        case Warning: return detail;
        case Error: return QStringLiteral("could not check for a new version: ") + detail;
    }
    // Reached only for a kind value outside the enumeration.
    return {};
}

QString UpdateCheckOutcome::caption() const {
    return kind == UpToDate || kind == NewVersion ? QStringLiteral("Information") : QStringLiteral("Warning");
}

QUrl UpdateProbeUrl(const QString& server) {
    return QUrl(serverBase(server) + QStringLiteral("download/updates/empty.txt"));
}

QUrl UpdateInfoUrl(const QString& server) {
    return QUrl(serverBase(server) + QStringLiteral("download/updates/pz.ini"));
}

UpdateCheckOutcome CheckForUpdateWith(Downloader& downloader, const QString& server, const QString& infoFile,
                                      const std::function<void()>& beforeDownload, const UpdateCheckLimits& limits) {
    // Both limits are set once for the two requests, so the deadline bounds the probe and the
    // download together, not each one alone.
    downloader.MaxBytes = limits.maxAnswerBytes;
    downloader.Deadline = QDeadlineTimer(limits.wholeCheckMs);
    // The probe writes its body nowhere; it only shows that the server answers before the window
    // appears and the information file is fetched.
    const DownloadResult probe = downloader.Get(UpdateProbeUrl(server), nullptr);
    if (probe.kind != DownloadResult::Ok) return failureOf(probe);

    if (beforeDownload) beforeDownload();
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    const DownloadResult result = downloader.Get(UpdateInfoUrl(server), &buffer);
    if (result.kind != DownloadResult::Ok) return failureOf(result);

    // The body is judged before it is stored, so an unreadable answer never replaces the previous
    // info file.
    const VersionReading reading = ReadVersionInfo(body);
    if (!reading.readable) return {UpdateCheckOutcome::Unreadable, reading, {}};
    QString error;
    if (!storeWhole(infoFile, body, &error)) return {UpdateCheckOutcome::Error, reading, error};
    return {IsNewerVersion(reading) ? UpdateCheckOutcome::NewVersion : UpdateCheckOutcome::UpToDate, reading, {}};
}
