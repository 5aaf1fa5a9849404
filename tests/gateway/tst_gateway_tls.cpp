// The calls check the server's certificate whenever the endpoint speaks
// TLS: a loopback server with a self-signed certificate is refused during
// the handshake, before a byte of the request (and of the gateway session's
// password) leaves the program.

#include "gateway_calls.h"
#include "test_certificate.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>

using namespace tarv::gw;

namespace {

// Accepts TLS connections with its certificate and keeps what it reads.
class TlsServer : public QTcpServer {
public:
    QSslCertificate certificate;
    QSslKey key;
    QByteArray received;
    int handshakes = 0;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++handshakes;
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        connect(socket, &QSslSocket::readyRead, this,
                [this, socket] { received += socket->readAll(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class Tst_GatewayTls : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    TlsServer m_server;

    // Runs a blocking call off this thread while this thread's loop serves
    // the TLS server; returns the call's error text.
    template <class Fn> QString failure(Fn call) {
        std::future<QString> f = std::async(std::launch::async, [call]() -> QString {
            try {
                call();
            } catch (const EGatewayError& e) {
                return e.message();
            }
            return QStringLiteral("no error");
        });
        const bool ended = QTest::qWaitFor(
            [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            20000);
        return ended ? f.get() : QStringLiteral("the call did not end");
    }

private slots:
    void initTestCase() {
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS backend here");
        QVERIFY(m_work.isValid());
        const QString stem = m_work.filePath(QStringLiteral("loopback"));
        const QString made = MakeCertificate(stem);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        m_server.certificate = QSslCertificate(ReadAll(stem + QStringLiteral(".crt")));
        m_server.key = QSslKey(ReadAll(stem + QStringLiteral(".key")), QSsl::Ec);
        QVERIFY(!m_server.certificate.isNull() && !m_server.key.isNull());
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    void unknownCertificateIsRefused_data() {
        QTest::addColumn<bool>("gateway");
        QTest::newRow("gateway") << true;
        QTest::newRow("map service") << false;
    }
    void unknownCertificateIsRefused() {
        QFETCH(bool, gateway);
        m_server.received.clear();
        const int before = m_server.handshakes;
        TGatewaySettings s;
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort());
        s.gatewayUrl = base + QStringLiteral("/WS_VorpelOnline.asmx");
        s.mapUrl = base + QStringLiteral("/WS_GetMap.asmx");
        s.account = QStringLiteral("QUOBRANTILE");
        s.code = QStringLiteral("TVL");
        s.password = QStringLiteral("Gw-tls-S3cr3t");
        s.gatewayTimeoutMs = s.routeTimeoutMs = 5000;
        const QString error =
            gateway ? failure([s] { ReverseGeocode(s, 45.9, 6.12); }) : failure([s] {
                CalculateRoute(s, {{45.75, 4.85}, {45.19, 5.72}}, RouteProfile(true, true));
            });
        QVERIFY2(error.contains(QStringLiteral("sécurisée")), qPrintable(error));
        QVERIFY(!error.contains(s.password));
        // The handshake took place and failed: nothing was sent over it.
        QCOMPARE(m_server.handshakes, before + 1);
        QVERIFY2(m_server.received.isEmpty(), m_server.received.constData());
    }
};

QTEST_MAIN(Tst_GatewayTls)
#include "tst_gateway_tls.moc"
