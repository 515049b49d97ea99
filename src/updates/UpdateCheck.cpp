#include "updates/UpdateCheck.h"

#include <QBuffer>
#include <QLocale>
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
QString serverBase(QString server) {
    server = server.trimmed();
    if (server.isEmpty()) server = QStringLiteral("https://www.quorvane.com/");
    if (!server.endsWith('/')) server += '/';
    return server;
}

// The settings-file reader works on files: the text goes through a private temporary one.
QString versionValue(const QByteArray& fileText) {
    QTemporaryFile file(GetTempFolder() + QStringLiteral("pzXXXXXX.ini"));
    if (!file.open()) throw FileError(QStringLiteral("Could not create a temporary file in ") + GetTempFolder());
    file.write(fileText);
    file.close();
    return IniFile(file.fileName())
        .readString(QStringLiteral("Presenzo"), QStringLiteral("Version"), FloatToDotText(4));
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
}  // namespace

VersionReading ReadVersionInfo(const QByteArray& fileText) {
    VersionReading reading;
    reading.text = versionValue(fileText);
    try {
        reading.version = DotTextToFloat(reading.text);
        reading.isNumber = std::isfinite(reading.version);
    } catch (const ConversionError&) {
        reading.isNumber = false;
    }
    return reading;
}

bool IsNewerVersion(double version) { return std::trunc(version) > std::trunc(ProgramVersion); }

QString VersionAvailableText(double version) {
    return QStringLiteral("Presenzo ") + QStringLiteral("version") + ' ' +
           QLocale().toString(version, 'g', QLocale::FloatingPointShortest) + ' ' + QStringLiteral("is now available.");
}

QString UpdateCheckOutcome::text() const {
    switch (kind) {
        case Silent: return {};
        case UpToDate: return QStringLiteral("Your version is up to date.");
        case NewVersion: return VersionAvailableText(version);
        case NotANumber:
            return QStringLiteral("The update server names the newest version \"%1\", which is not a number.")
                .arg(detail);
        case Warning: return detail;
        case Error: return QStringLiteral("could not check for a new version: ") + detail;
    }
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

bool CanConnectToQuorvane(Downloader& downloader, const QString& server, QString* refusal) {
    const DownloadResult result = downloader.Get(UpdateProbeUrl(server), nullptr);
    if (result.kind == DownloadResult::Refused && refusal) *refusal = result.reason;
    return result.kind == DownloadResult::Ok;
}

UpdateCheckOutcome CheckForUpdateWith(Downloader& downloader, const QString& server, const QString& infoFile,
                                      const std::function<void()>& beforeDownload) {
    QString refusal;
    if (!CanConnectToQuorvane(downloader, server, &refusal))
        return refusal.isEmpty() ? UpdateCheckOutcome{} : UpdateCheckOutcome{UpdateCheckOutcome::Error, 0, refusal};

    if (beforeDownload) beforeDownload();
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    const DownloadResult result = downloader.Get(UpdateInfoUrl(server), &buffer);
    switch (result.kind) {
        case DownloadResult::Ok: break;
        case DownloadResult::Failed: return {};
        case DownloadResult::Refused: return {UpdateCheckOutcome::Error, 0, result.reason};
        case DownloadResult::Unexpected: return {UpdateCheckOutcome::Warning, 0, result.reason};
    }

    const VersionReading reading = ReadVersionInfo(body);
    if (!reading.isNumber) return {UpdateCheckOutcome::NotANumber, 0, reading.text};
    QString error;
    if (!storeWhole(infoFile, body, &error)) return {UpdateCheckOutcome::Error, 0, error};
    return {IsNewerVersion(reading.version) ? UpdateCheckOutcome::NewVersion : UpdateCheckOutcome::UpToDate,
            reading.version,
            {}};
}
