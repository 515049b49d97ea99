/*
 * Runs a local HTTPS server for the update tests. TestCertificates runs the openssl command line
 * once per program to make two certificate chains in a temporary folder. ScopedTrustedAuthority
 * adds the first chain's authority to Qt's default TLS configuration, and the second chain's
 * authority is never trusted. TlsTestServer listens on a free loopback port with either chain,
 * reads each request head and records its path and headers. It then answers from the scripted
 * answers or streams and closes the connection after the response.
 */
#include "TlsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <memory>

namespace {
// An unreadable file gives an empty array, so a certificate or key built from it is null.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs openssl inside folder so relative file names land there. A start failure, a crash, a
// non-zero exit or a run past sixty seconds each fill *error with the command, its stderr and Qt's
// process error text.
bool openssl(const QString& folder, const QStringList& arguments, QString* error) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = "openssl " + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAllStandardError()) +
                 process.errorString();
        return false;
    }
    return true;
}

// Each key is a fresh P-256 elliptic-curve key written without a passphrase (-nodes), so QSslKey
// reads it with no password.
const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

// An authority, and a server certificate for 127.0.0.1 signed by it.
bool makeChain(const QString& folder, const QString& name, QString* error) {
    QFile ext(folder + "/" + name + ".ext");
    if (!ext.open(QIODevice::WriteOnly)) return false;
    ext.write(
        "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
        "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    // Three steps, stopping at the first failure: a self-signed authority allowed to sign
    // certificates, then a key and signing request for the server, then the authority signing that
    // request with the extension file. Files are named after `name`, as in trusted-ca.crt and
    // trusted.crt.
    return openssl(
               folder,
               QStringList{"req", "-x509"} + kEcKey +
                   QStringList{"-keyout", name + "-ca.key", "-out", name + "-ca.crt", "-days", "3650", "-subj",
                               "/CN=Presenzo " + name + " test authority", "-addext",
                               "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
               error) &&
           openssl(folder,
                   QStringList{"req"} + kEcKey +
                       QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=127.0.0.1"},
                   error) &&
           openssl(folder,
                   {"x509", "-req", "-in", name + ".csr", "-CA", name + "-ca.crt", "-CAkey", name + "-ca.key",
                    "-CAcreateserial", "-out", name + ".crt", "-days", "3650", "-extfile", name + ".ext"},
                   error);
}
}  // namespace

const TestCertificates& TestCertificates::get() {
    // A function-local static: the openssl runs happen on first use, and every server and test in
    // the program shares the result.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates() {
    const QString folder = m_dir.path();
    // On failure the fields stay null and error holds the reason. The stranger chain is made only
    // after the trusted one succeeded.
    if (!makeChain(folder, "trusted", &error) || !makeChain(folder, "stranger", &error)) return;
    authority = QSslCertificate(readAll(folder + "/trusted-ca.crt"));
    server = QSslCertificate(readAll(folder + "/trusted.crt"));
    serverKey = QSslKey(readAll(folder + "/trusted.key"), QSsl::Ec);
    strangerServer = QSslCertificate(readAll(folder + "/stranger.crt"));
    strangerServerKey = QSslKey(readAll(folder + "/stranger.key"), QSsl::Ec);
}

TlsTestServer::TlsTestServer(bool trusted) {
    const TestCertificates& certificates = TestCertificates::get();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(trusted ? certificates.server : certificates.strangerServer);
    tls.setPrivateKey(trusted ? certificates.serverKey : certificates.strangerServerKey);
    // The server asks clients for no certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    // Port 0 lets the system pick a free port; baseUrl reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    // A connection is pending once its handshake is done.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

QString TlsTestServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_server.serverPort()); }

void TlsTestServer::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A buffer for each connection gathers bytes until the blank line that ends the head. Anything
    // after it is dropped with the clear, so a connection is answered for one request.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer->left(end);
        buffer->clear();
        // The path is the second word of the request line, so "GET /a.ini HTTP/1.1" gives "/a.ini"
        // and must match the scripted key exactly. A request line with no second word records an
        // empty path.
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        requestedPaths << path;
        requestHeaders << head;
        // A stream takes precedence over an answer scripted for the same path.
        if (m_streams.contains(path)) return stream(socket, m_streams.value(path));
        // An unscripted path gets a 404 with the body "missing".
        const Answer a = m_answers.value(path, Answer{404, "Not Found", "missing"});
        QByteArray response = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
        // Any 3xx answer redirects to "elsewhere" on this same server.
        if (a.status >= 300 && a.status < 400) response += "Location: " + baseUrl().toLatin1() + "elsewhere\r\n";
        response += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                    "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(response);
        socket->disconnectFromHost();
    });
}

void TlsTestServer::stream(QTcpSocket* socket, const Stream& s) {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    // Without Content-Length, the client can only learn where the body ends from the disconnect
    // that Connection: close announces.
    if (s.announceLength) head += "Content-Length: " + QByteArray::number(s.bytes) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    // The count of bytes left is shared by the callbacks and outlives this call.
    auto left = std::make_shared<qint64>(s.bytes);
    auto* tls = qobject_cast<QSslSocket*>(socket);
    // In the slow mode one byte goes out per tick, and the first tick after the last byte
    // disconnects. The timer is a child of the socket, so it dies with it.
    if (s.intervalMs > 0) {
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket, left] {
            if (*left <= 0) return socket->disconnectFromHost();
            socket->write("x");
            --*left;
            ++streamedBytes;
        });
        timer->start(s.intervalMs);
        return;
    }
    // Keeps about a megabyte on its way: more is made only as the client reads.
    const auto fill = [this, socket, tls, left] {
        static const QByteArray chunk(64 * 1024, 'x');
        // Writes 64 KiB chunks while less than 1 MiB is queued, counting the plain bytes and, on a
        // TLS socket, the encrypted bytes not yet sent. For example, with 200 bytes left a single
        // 200-byte write ends the body.
        while (*left > 0 && socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0) < (1 << 20)) {
            const qint64 n = qMin<qint64>(*left, chunk.size());
            socket->write(chunk.constData(), n);
            *left -= n;
            streamedBytes += n;
        }
        // disconnectFromHost waits until the queued data has been written, so the last chunk still
        // reaches the client.
        if (*left <= 0) socket->disconnectFromHost();
    };
    // Both signals run fill again whenever queued data drains, so more body is made only as the
    // client reads.
    if (tls) connect(tls, &QSslSocket::encryptedBytesWritten, socket, fill);
    connect(socket, &QTcpSocket::bytesWritten, socket, fill);
    // The first call starts the body right after the head.
    fill();
}

// The previous default configuration is kept whole and put back by the destructor, so the
// authority is trusted only while the object lives.
ScopedTrustedAuthority::ScopedTrustedAuthority() : m_previous(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration tls = m_previous;
    tls.addCaCertificate(TestCertificates::get().authority);
    QSslConfiguration::setDefaultConfiguration(tls);
}

ScopedTrustedAuthority::~ScopedTrustedAuthority() { QSslConfiguration::setDefaultConfiguration(m_previous); }
