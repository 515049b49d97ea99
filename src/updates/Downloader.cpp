#include "updates/Downloader.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>

#include "updates/Maker.h"

Downloader::Downloader(QObject* parent) : QObject(parent) {}

QNetworkRequest Downloader::requestFor(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Presenzo/%1").arg(QString::number(ProgramVersion, 'f', 1)));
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
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return {DownloadResult::Refused, 0, tr("%1 is not an HTTPS address").arg(url.toDisplayString())};

    QEventLoop loop;
    QString tlsProblem;
    m_reply = m_manager.get(requestFor(url));
    watch(m_reply, sink, tlsProblem);
    connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (sink && m_reply->bytesAvailable() > 0) sink->write(m_reply->readAll());
    const DownloadResult result = resultOf(m_reply, tlsProblem);
    emit WorkEnd();
    m_reply->deleteLater();
    m_reply = nullptr;
    return result;
}

void Downloader::Abort() {
    if (m_reply) m_reply->abort();
}

void Downloader::watch(QNetworkReply* reply, QIODevice* sink, QString& tlsProblem) {
    const QString host = reply->url().host();
    connect(reply, &QNetworkReply::socketStartedConnecting, this,
            [this, host] { emit Status(tr("Connecting to %1").arg(host)); });
    connect(reply, &QNetworkReply::encrypted, this, [this] { emit Status(tr("Connected")); });
    connect(reply, &QNetworkReply::requestSent, this, [this] { emit Status(tr("Request sent")); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        emit WorkBegin(total > 0 ? total : 0);
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, sink] {
        const QByteArray chunk = reply->readAll();
        if (sink) sink->write(chunk);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { emit Work(received); });
    connect(reply, &QNetworkReply::sslErrors, this, [&tlsProblem](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors) texts << error.errorString();
        tlsProblem = texts.join(QStringLiteral("; "));
    });
}

DownloadResult Downloader::resultOf(QNetworkReply* reply, const QString& tlsProblem) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::SslHandshakeFailedError || !tlsProblem.isEmpty())
        return {DownloadResult::Refused, status, tlsProblem.isEmpty() ? reply->errorString() : tlsProblem};
    if (status == 200 && reply->error() == QNetworkReply::NoError) return {DownloadResult::Ok, status, {}};
    if (status == 0 || status >= 400 || reply->error() != QNetworkReply::NoError)
        return {DownloadResult::Failed, status, reply->errorString()};
    return {DownloadResult::Unexpected, status,
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()};
}
