/*
 * Runs HTTPS GET requests and reports their progress through signals. Get builds the request with
 * requestFor, and watch hooks the reply's signals so that take streams body bytes into the sink
 * and fills in the Watch record. Get then waits in a local event loop until the reply finishes or
 * the deadline timer aborts it. resultOf ranks what was seen (size limit, time-out, TLS trouble,
 * status) into one DownloadResult. m_reply holds the running reply so that Abort, called from a
 * slot during the loop, can end it.
 */
#include "updates/Downloader.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <climits>

#include "updates/Maker.h"

Downloader::Downloader(QObject* parent) : QObject(parent) {}

QNetworkRequest Downloader::requestFor(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Presenzo/%1").arg(QString::number(ProgramVersion, 'f', 1)));
    // With manual redirects a 3xx answer comes back as its own status, which resultOf reports as
    // Unexpected.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(TimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    if (!UserName.isEmpty())
        request.setRawHeader("Authorization", "Basic " + (UserName + ':' + Password).toUtf8().toBase64());
    return request;
}

DownloadResult Downloader::Get(const QUrl& url, QIODevice* sink) {
    // Any other scheme is turned down before a connection is tried.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return {DownloadResult::Refused, 0, tr("%1 is not an HTTPS address").arg(url.toDisplayString())};

    Watch seen;
    if (Deadline.hasExpired()) {
        seen.timedOut = true;
        return {DownloadResult::TimedOut, 0, tr("the time for the transfer is over")};
    }
    QEventLoop loop;
    m_reply = m_manager.get(requestFor(url));
    watch(m_reply, sink, seen);
    // Quitting on finished is what ends the wait below, including after an abort.
    connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this, &seen] {
        seen.timedOut = true;
        if (m_reply) m_reply->abort();
    });
    // QTimer takes an int of milliseconds, so a longer remaining time is clamped to INT_MAX.
    if (!Deadline.isForever()) deadline.start(int(qMin<qint64>(Deadline.remainingTime(), INT_MAX)));
    // A reply that has already finished emitted finished before the connection was made, so the
    // loop would never quit.
    if (!m_reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    // Reads whatever arrived after the last readyRead.
    take(m_reply, sink, seen);
    const DownloadResult result = resultOf(m_reply, seen);
    emit WorkEnd();
    // Deleted later rather than at once, because the reply may still have signals queued.
    m_reply->deleteLater();
    m_reply = nullptr;
    return result;
}

void Downloader::Abort() {
    if (m_reply) m_reply->abort();
}

// Writes what has arrived, up to the limit; a body beyond it ends the transfer.
void Downloader::take(QNetworkReply* reply, QIODevice* sink, Watch& seen) {
    if (seen.tooLarge || !reply->isOpen()) return;
    const QByteArray chunk = reply->readAll();
    seen.received += chunk.size();
    // With MaxBytes 1000, 900 bytes already received and a 300-byte chunk, received becomes 1200
    // and 300 - 200 = 100 bytes are written, so the sink ends with exactly 1000.
    if (MaxBytes >= 0 && seen.received > MaxBytes) {
        seen.tooLarge = true;
        if (sink) sink->write(chunk.left(chunk.size() - (seen.received - MaxBytes)));
        reply->abort();
        return;
    }
    if (sink) sink->write(chunk);
}

void Downloader::watch(QNetworkReply* reply, QIODevice* sink, Watch& seen) {
    const QString host = reply->url().host();
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this, host] { emit Status(tr("Connecting to %1").arg(host)); });
    connect(reply, &QNetworkReply::encrypted, this, [this, &seen] {
        seen.connected = true;
        emit Status(tr("Connected"));
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] { emit Status(tr("Request sent")); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, &seen] {
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A declared length over the limit ends the transfer before any body is read.
        if (MaxBytes >= 0 && total > MaxBytes) {
            seen.tooLarge = true;
            reply->abort();
            return;
        }
        emit WorkBegin(total > 0 ? total : 0);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, sink, &seen] { take(reply, sink, seen); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { emit Work(received); });
    connect(reply, &QNetworkReply::sslErrors, this, [&seen](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors) texts << error.errorString();
        seen.tlsProblem = texts.join(QStringLiteral("; "));
    });
}

DownloadResult Downloader::resultOf(QNetworkReply* reply, const Watch& seen) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any HTTP status means the server answered, even if encrypted was never seen.
    const bool connected = seen.connected || status != 0;
    // Size and time-out come first because both abort the reply, which would otherwise look like
    // an ordinary failure.
    if (seen.tooLarge) return {DownloadResult::TooLarge, status, tr("the answer is too large"), connected};
    if (seen.timedOut) return {DownloadResult::TimedOut, status, tr("the time for the transfer is over"), connected};
    if (reply->error() == QNetworkReply::SslHandshakeFailedError || !seen.tlsProblem.isEmpty())
        return {DownloadResult::Refused, status, seen.tlsProblem.isEmpty() ? reply->errorString() : seen.tlsProblem,
                connected};
    if (status == 200 && reply->error() == QNetworkReply::NoError) return {DownloadResult::Ok, status, {}, connected};
    // An aborted reply carries an error, so Abort ends up here as Failed.
    if (status == 0 || status >= 400 || reply->error() != QNetworkReply::NoError)
        return {DownloadResult::Failed, status, reply->errorString(), connected};
    return {DownloadResult::Unexpected, status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            connected};
}
