#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class Downloader;

// What the update information file says about the newest version.
struct VersionReading {
    // Whether the answer is a settings file with section "Presenzo" and key "Version", and the
    // version is dotted numbers of sane length ("4", "5.2", "4.1.3").
    bool readable = false;
    int major = 0;       // the whole-number part
    double version = 0;  // the first two numbers as one ("5.2")
    QString text;        // the "Version" value as written, blanks at either end removed
};

// Reads section "Presenzo", key "Version" of an information file's bytes. The number is written
// with "." whatever the locale. A body that is no text file, or lacks the section or the key, or a
// version that is not dotted numbers, is not readable.
VersionReading ReadVersionInfo(const QByteArray& fileText);

// Whether a version's whole-number part is above the running version's.
bool IsNewerVersion(const VersionReading& reading);

// "Presenzo version 5.2 is now available." with the number in the locale's format.
QString VersionAvailableText(const VersionReading& reading);
// The version as the user reads it: one or two numbers in the locale's format ("6,25"), more as written.
QString VersionShownText(const VersionReading& reading);

// How a check ended, and what the user is told.
struct UpdateCheckOutcome {
    enum Kind {
        UpToDate,     // "Your version is up to date."
        NewVersion,   // "Presenzo version N is now available."
        Unreachable,  // "The update server could not be reached."
        Unreadable,   // "The update server's answer could not be read."
        Warning,      // an unexpected status: the server's status text
        Error,        // the connection was not trusted, or the file could not be stored
    };
    Kind kind = Unreachable;
    VersionReading reading;
    QString detail;

    // The text and caption of the box to show.
    QString text() const;
    QString caption() const;
};

// The limits of one check: the largest answer read, and the time the whole check may take.
struct UpdateCheckLimits {
    qint64 maxAnswerBytes = 64 * 1024;
    int wholeCheckMs = 30000;
};

// The addresses on the update server (an "https://host/" address).
QUrl UpdateProbeUrl(const QString& server);
QUrl UpdateInfoUrl(const QString& server);

// The check: probe the server, then (after beforeDownload, which the window uses to show itself)
// fetch the information file, both within the limits. Only a readable file replaces infoFile, and
// it does so whole; every other ending leaves the previous file as it was.
UpdateCheckOutcome CheckForUpdateWith(Downloader& downloader, const QString& server, const QString& infoFile,
                                      const std::function<void()>& beforeDownload,
                                      const UpdateCheckLimits& limits = {});
