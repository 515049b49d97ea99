#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

// Certificates made for the tests with the openssl tool: a test authority and a server certificate
// for 127.0.0.1 signed by it, and the same again from a second authority nobody trusts.
class TestCertificates {
public:
    // Made once per test program; empty certificates when openssl is missing.
    static const TestCertificates& get();

    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
    QSslCertificate strangerServer;
    QSslKey strangerServerKey;
    QString error;

private:
    TestCertificates();
    QTemporaryDir m_dir;
};

// A small HTTPS server on 127.0.0.1 that answers each path with a scripted status and body.
class TlsTestServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
    };

    // trusted: the certificate comes from the authority the tests trust; else from the stranger.
    explicit TlsTestServer(bool trusted = true);

    // A body that is made as it is sent, never held whole: `bytes` bytes, sent as fast as the
    // client takes them (intervalMs 0) or one byte every intervalMs; its size announced or not.
    struct Stream {
        qint64 bytes = 0;
        bool announceLength = true;
        int intervalMs = 0;
    };

    QString baseUrl() const;  // "https://127.0.0.1:port/"
    void answer(const QString& path, const Answer& a) { m_answers[path] = a; }
    void answerFile(const QString& path, const QByteArray& body) { answer(path, {200, "OK", body}); }
    void answerStream(const QString& path, const Stream& s) { m_streams[path] = s; }

    QStringList requestedPaths;
    QList<QByteArray> requestHeaders;
    qint64 streamedBytes = 0;  // body bytes of streams handed to the connection so far

private:
    void serve(QTcpSocket* socket);
    void stream(QTcpSocket* socket, const Stream& s);

    QSslServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, Stream> m_streams;
};

// Adds the test authority to the default TLS configuration for the life of the object.
class ScopedTrustedAuthority {
public:
    ScopedTrustedAuthority();
    ~ScopedTrustedAuthority();

private:
    QSslConfiguration m_previous;
};
