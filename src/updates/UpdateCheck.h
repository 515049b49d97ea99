#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class Downloader;

// What the update information file says about the newest version.
struct VersionReading {
    bool isNumber = false;
    double version = 0;
    QString text;  // the "Version" value as written
};

// Reads section "Presenzo", key "Version" of an information file's text; a missing section or key
// reads as "4". The number is written with "." whatever the locale.
VersionReading ReadVersionInfo(const QByteArray& fileText);

// Whether a version's whole-number part is above the running version's.
bool IsNewerVersion(double version);

// "Presenzo version 5.2 is now available." with the number in the locale's format.
QString VersionAvailableText(double version);

// How a check ended, and what the user is told.
struct UpdateCheckOutcome {
    enum Kind {
        Silent,      // the server could not be reached or the file not fetched: nothing is shown
        UpToDate,    // "Your version is up to date."
        NewVersion,  // "Presenzo version N is now available."
        NotANumber,  // the file's "Version" is no number
        Warning,     // an unexpected status: the server's status text
        Error,       // the connection was not trusted, or the file could not be stored
    };
    Kind kind = Silent;
    double version = 0;
    QString detail;

    // The text and caption of the box to show; an empty text for Silent.
    QString text() const;
    QString caption() const;
};

// The addresses on the update server (an "https://host/" address).
QUrl UpdateProbeUrl(const QString& server);
QUrl UpdateInfoUrl(const QString& server);

// The check: probe the server, then (after beforeDownload, which the window uses to show itself)
// fetch the information file. Only a file whose version is a number replaces infoFile, and it does
// so whole; every other ending leaves the previous file as it was.
UpdateCheckOutcome CheckForUpdateWith(Downloader& downloader, const QString& server, const QString& infoFile,
                                      const std::function<void()>& beforeDownload);

// True when the probe answers with status 200. Refused connections are reported in *refusal.
bool CanConnectToQuorvane(Downloader& downloader, const QString& server, QString* refusal = nullptr);
