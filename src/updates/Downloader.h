#pragma once

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkReply;

// How a transfer ended.
struct DownloadResult {
    enum Kind {
        Ok,          // status 200, the whole body written
        Failed,      // no answer, an error status (400 or above), or the transfer broke off
        Refused,     // the server's certificate or TLS version was not accepted
        Unexpected,  // any other status: not 200, below 400 (a redirect, for one)
        TooLarge,    // the body is larger than MaxBytes; what arrived up to the limit was written
        TimedOut,    // the Deadline passed before the transfer ended
    };
    Kind kind = Failed;
    int status = 0;
    // Refused: why the connection was not trusted; Unexpected: the server's status text.
    QString reason;
    // Whether a secure connection to the server was made: it was reached, whatever came after.
    bool connected = false;
};

// Fetches addresses over HTTPS with TLS 1.2 or newer and the server's certificate verified against
// the system's authorities, a 10-second time-out without progress, and basic authentication
// (sent at once) when UserName is set. Redirects are not followed. A transfer waits in a local
// event loop, so windows keep repainting while it runs; it ends early when its body grows beyond
// MaxBytes or its Deadline passes.
class Downloader : public QObject {
    Q_OBJECT
public:
    explicit Downloader(QObject* parent = nullptr);

    QString UserName;
    QString Password;
    int TimeoutMs = 10000;
    // Limits for every transfer: the most bytes a body may have (negative: no limit), and the time
    // by which a transfer must have ended.
    qint64 MaxBytes = -1;
    QDeadlineTimer Deadline{QDeadlineTimer::Forever};

    // Requests url and writes its body to sink (open for writing) as it arrives.
    DownloadResult Get(const QUrl& url, QIODevice* sink);
    // Ends a running transfer; Get then returns Failed.
    void Abort();

signals:
    // The transfer has started; total is the expected size in bytes, 0 when the server did not say.
    void WorkBegin(qint64 total);
    void Work(qint64 count);
    void WorkEnd();
    void Status(const QString& text);

private:
    QNetworkRequest requestFor(const QUrl& url) const;
    // What a transfer learnt besides the reply's own state.
    struct Watch {
        QString tlsProblem;
        bool connected = false;
        bool tooLarge = false;
        bool timedOut = false;
        qint64 received = 0;
    };
    void watch(QNetworkReply* reply, QIODevice* sink, Watch& seen);
    void take(QNetworkReply* reply, QIODevice* sink, Watch& seen);
    static DownloadResult resultOf(QNetworkReply* reply, const Watch& seen);

    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
};
