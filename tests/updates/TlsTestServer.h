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

    QString baseUrl() const;  // "https://127.0.0.1:port/"
    void answer(const QString& path, const Answer& a) { m_answers[path] = a; }
    void answerFile(const QString& path, const QByteArray& body) { answer(path, {200, "OK", body}); }

    QStringList requestedPaths;
    QList<QByteArray> requestHeaders;

private:
    void serve(QTcpSocket* socket);

    QSslServer m_server;
    QHash<QString, Answer> m_answers;
};

// Adds the test authority to the default TLS configuration for the life of the object.
class ScopedTrustedAuthority {
public:
    ScopedTrustedAuthority();
    ~ScopedTrustedAuthority();

private:
    QSslConfiguration m_previous;
};
