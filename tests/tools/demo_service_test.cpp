#include "support/fake_service.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSslSocket>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

const QByteArray kVideo = "/storage/videos/lesson.webm";

// One exchange with the service over its own TLS, as raw bytes: what came back, when, and whether
// the service closed the connection.
class Exchange {
public:
    // Connects to the service on `port` and sends a GET of `path` (with a Range header when given).
    Exchange(quint16 port, const QByteArray& path, const QByteArray& range = {}) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(QSslCertificate::fromPath(
            QStringLiteral(ORVANE_CERT_DIR "/orvane-dev-ca.pem"), QSsl::Pem));
        m_socket.setSslConfiguration(configuration);
        QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] {
            if (m_received.isEmpty()) {
                m_firstByteMs = m_clock.elapsed();
            }
            m_received += m_socket.readAll();
            m_lastByteMs = m_clock.elapsed();
        });
        QObject::connect(&m_socket, &QSslSocket::disconnected, &m_socket,
                         [this] { m_closed = true; });
        QObject::connect(&m_socket, &QSslSocket::errorOccurred, &m_socket,
                         [this](QAbstractSocket::SocketError error) {
                             if (error != QAbstractSocket::RemoteHostClosedError) {
                                 m_error = error;
                             }
                             m_closed = true;
                         });
        QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n";
        if (!range.isEmpty()) {
            request += "Range: " + range + "\r\n";
        }
        request += "\r\n";
        m_clock.start();
        m_socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
        QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket,
                         [this, request] { m_socket.write(request); });
    }

    // Waits until the service closed the connection or `limit` passed; true when it closed.
    bool waitForClose(std::chrono::milliseconds limit) {
        return QTest::qWaitFor([this] { return m_closed; }, int(limit.count()));
    }
    std::optional<QAbstractSocket::SocketError> error() const { return m_error; }
    bool encrypted() const { return m_socket.isEncrypted(); }
    QByteArray head() const { return m_received.left(headEnd()); }
    QByteArray body() const { return headEnd() < 0 ? QByteArray() : m_received.mid(headEnd()); }
    qint64 announcedLength() const {
        const QByteArray marker = "Content-Length: ";
        const qsizetype at = m_received.indexOf(marker);
        return at < 0
                   ? -1
                   : m_received
                         .mid(at + marker.size(), m_received.indexOf('\r', at) - at - marker.size())
                         .toLongLong();
    }
    // From the first byte of the answer to the last.
    qint64 sendingMs() const { return m_lastByteMs - m_firstByteMs; }

private:
    qsizetype headEnd() const {
        const qsizetype at = m_received.indexOf("\r\n\r\n");
        return at < 0 ? -1 : at + 4;
    }

    QSslSocket m_socket;
    QElapsedTimer m_clock;
    QByteArray m_received;
    qint64 m_firstByteMs = 0;
    qint64 m_lastByteMs = 0;
    bool m_closed = false;
    std::optional<QAbstractSocket::SocketError> m_error;
};

}  // namespace

// The demo executable faulted through its standard input, as a person at the terminal would,
// and seen through real TLS connections.
class DemoServiceTest : public QObject {
    Q_OBJECT

private:
    QProcess m_demo;
    quint16 m_port = 0;
    qint64 m_videoSize = 0;

    // Sends one command line; gives the line the service answered with.
    QString command(const QByteArray& line) {
        m_demo.readAllStandardOutput();
        m_demo.write(line + '\n');
        if (!QTest::qWaitFor([this] { return m_demo.canReadLine(); }, 10000)) {
            return {};
        }
        return QString::fromUtf8(m_demo.readLine()).trimmed();
    }

private Q_SLOTS:
    void initTestCase() {
        m_videoSize = QFileInfo(QFileInfo(QStringLiteral(ORVANE_DEMO_DATA_FILE)).path() +
                                QString::fromLatin1(kVideo))
                          .size();
        QVERIFY(m_videoSize > 100000);
        m_port = FakeService::closedPort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANE_DEMO_PASSWORD"), QStringLiteral("demo-test-password"));
        m_demo.setProcessEnvironment(env);
        m_demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_demo.start(QStringLiteral(ORVANE_DEMO_SERVICE),
                     {QStringLiteral("--port"), QString::number(m_port)});
        QVERIFY(QTest::qWaitFor([this] { return m_demo.canReadLine(); }, 30000));
        QVERIFY(m_demo.readLine().startsWith("Orvane demo service on"));
    }
    void cleanupTestCase() {
        m_demo.closeWriteChannel();
        m_demo.kill();
        m_demo.waitForFinished();
    }
    void cleanup() { QVERIFY(command("normal").startsWith(QStringLiteral("normal"))); }

    // A stalled route takes the request and says nothing (no status, no headers) for as long as
    // the client waits, the connection held open; "stall-body" says the headers, announcing the
    // whole body, and then nothing.
    void stalls_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("headers");
        QTest::newRow("stall, an API route")
            << QByteArray("stall subjects/user") << QByteArray("/api/v1/subjects/user") << false;
        QTest::newRow("stall, a file") << QByteArray("stall storage") << kVideo << false;
        QTest::newRow("stall-body, an API route") << QByteArray("stall-body subjects/user")
                                                  << QByteArray("/api/v1/subjects/user") << true;
        QTest::newRow("stall-body, a file") << QByteArray("stall-body storage") << kVideo << true;
    }
    void stalls() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, path);
        QFETCH(bool, headers);
        QVERIFY(command(line).startsWith(QString::fromLatin1(line.split(' ').first())));
        Exchange exchange(m_port, path);
        QVERIFY(!exchange.waitForClose(2s));
        QVERIFY(exchange.encrypted());
        QCOMPARE(exchange.head().isEmpty(), !headers);
        QCOMPARE(exchange.body(), QByteArray());
        if (headers) {
            QVERIFY(exchange.announcedLength() > 0);
        }
    }

    // Throttling and cutting apply to the route's real answer (a byte range of a file honoured),
    // and add up.
    void throttleAndCut_data() {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<qint64>("leastMs");
        QTest::newRow("throttled range")
            << QByteArrayList{"throttle storage 20000"} << QByteArray("bytes=1000-30999")
            << qint64(30000) << false << qint64(1000);
        QTest::newRow("cut") << QByteArrayList{"cut storage 5000"} << QByteArray() << qint64(5000)
                             << true << qint64(0);
        QTest::newRow("throttled, then cut")
            << QByteArrayList{"throttle storage 20000", "cut storage 12000"} << QByteArray()
            << qint64(12000) << true << qint64(350);
    }
    void throttleAndCut() {
        QFETCH(QByteArrayList, lines);
        QFETCH(QByteArray, range);
        QFETCH(qint64, bodyBytes);
        QFETCH(bool, closed);
        QFETCH(qint64, leastMs);
        for (const QByteArray& line : lines) {
            QVERIFY(command(line).startsWith(QString::fromLatin1(line.split(' ').first())));
        }
        Exchange exchange(m_port, kVideo, range);
        QVERIFY(QTest::qWaitFor([&] { return exchange.body().size() >= bodyBytes; }, 20000));
        // A cut closes the connection after exactly that many bytes.
        QCOMPARE(exchange.waitForClose(1s), closed);
        QCOMPARE(exchange.body().size(), bodyBytes);
        QCOMPARE(exchange.head().startsWith("HTTP/1.1 206"), !range.isEmpty());
        QCOMPARE(exchange.announcedLength(), range.isEmpty() ? m_videoSize : bodyBytes);
        // Paced, not all at once (a lower bound only: a busy machine is slower, never faster).
        QVERIFY2(exchange.sendingMs() >= leastMs,
                 qPrintable(QString::number(exchange.sendingMs())));
    }

    // "refuse" closes what is open and refuses new connections for that long, then listens on
    // the same port again and answers normally.
    void refuse() {
        QVERIFY(command("stall subjects/user").startsWith(QStringLiteral("stall")));
        Exchange held(m_port, "/api/v1/subjects/user");
        QVERIFY(!held.waitForClose(500ms));
        QVERIFY(held.encrypted());
        QVERIFY(command("refuse 2").startsWith(QStringLiteral("refuse")));
        QVERIFY(held.waitForClose(2s));
        Exchange refused(m_port, "/api/v1/subjects/user");
        QVERIFY(refused.waitForClose(2s));
        QVERIFY(refused.error() == QAbstractSocket::ConnectionRefusedError);
        QVERIFY(command("normal").startsWith(QStringLiteral("normal")));
        QTest::qWait(2500);
        Exchange answered(m_port, kVideo);
        QVERIFY(QTest::qWaitFor([&] { return answered.body().size() == m_videoSize; }, 10000));
        QVERIFY(answered.head().startsWith("HTTP/1.1 200"));
    }

    // A command that names no route, or is not one, changes nothing and says why.
    void mistakes_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("answer");
        QTest::newRow("unknown route") << QByteArray("stall subject/user")
                                       << QStringLiteral("stall: no route \"subject/user\"");
        QTest::newRow("no rate") << QByteArray("throttle storage")
                                 << QStringLiteral("not understood");
        QTest::newRow("zero bytes")
            << QByteArray("cut storage 0") << QStringLiteral("cut: give a route and a number");
        QTest::newRow("unknown command")
            << QByteArray("slow storage") << QStringLiteral("not understood");
    }
    void mistakes() {
        QFETCH(QByteArray, line);
        QFETCH(QString, answer);
        QVERIFY2(command(line).startsWith(answer), qPrintable(answer));
        Exchange exchange(m_port, kVideo);
        QVERIFY(QTest::qWaitFor([&] { return exchange.body().size() == m_videoSize; }, 10000));
    }
};

QTEST_MAIN(DemoServiceTest)
#include "demo_service_test.moc"
