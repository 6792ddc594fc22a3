/*
 * Runs a LearningService in this process over TLS on a local port that the system picks.
 * credentials maps a Certificate kind to a certificate and key file pair in the build's
 * certificate folder. The constructor starts the service with that pair, sets the password and
 * sets the service's origin to the bound port. requestsTo and bytesSentTwice read back what the
 * service recorded. answer builds scripted replies, and closedPort finds a port with nothing
 * listening on it.
 */
#include "support/fake_service.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <algorithm>
#include <stdexcept>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Throwing stops the fixture at a missing file, instead of going on with an empty
        // certificate or key.
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

}  // namespace

FakeService::Credentials FakeService::credentials(Certificate certificate) {
    QString name;
    switch (certificate) {
        case Certificate::Trusted:
            name = QStringLiteral("localhost");
            break;
        case Certificate::Untrusted:
            name = QStringLiteral("untrusted-localhost");
            break;
        case Certificate::Expired:
            name = QStringLiteral("expired-localhost");
            break;
        case Certificate::WrongHost:
            name = QStringLiteral("wrong-host");
            break;
        case Certificate::UnknownAuthority:
            name = QStringLiteral("rogue-localhost");
            break;
        case Certificate::ProxiedHost:
            name = QStringLiteral("proxied-host");
            break;
    }
    // Each kind names a "<name>.pem" and "<name>.key" pair in this folder. For example, Expired
    // reads expired-localhost.pem and expired-localhost.key.
    const QString folder = QStringLiteral(ORVANE_CERT_DIR "/");
    return {QSslCertificate(readAll(folder + name + QStringLiteral(".pem")), QSsl::Pem),
            QSslKey(readAll(folder + name + QStringLiteral(".key")), QSsl::Rsa, QSsl::Pem)};
}

ScriptedReply FakeService::answer(int status, QByteArray body, QByteArray contentType) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

quint16 FakeService::closedPort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Once the probe closes, nothing listens on that
    // port.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

FakeService::FakeService(Certificate certificate, const QString& dataFile) {
    const Credentials tls = credentials(certificate);
    m_service = std::make_unique<LearningService>(ServiceCatalogue::load(dataFile));
    m_service->setPassword(kUsername, kPassword);
    // start returns the port it bound, or 0 when it could not listen, and that case throws.
    m_port = m_service->start(tls.certificate, tls.key, QHostAddress::LocalHost, 0);
    if (m_port == 0) {
        throw std::runtime_error("the fake service could not listen");
    }
    // The origin uses the same bound port as baseUrl, so both agree.
    m_service->setOrigin(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

FakeService::~FakeService() = default;

QUrl FakeService::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1/").arg(m_port));
}

// The path must match exactly, and the matches keep the order the service saw them in.
QList<SeenRequest> FakeService::requestsTo(const QString& path) const {
    QList<SeenRequest> found;
    for (const SeenRequest& request : m_service->seenRequests()) {
        if (request.path == path) {
            found << request;
        }
    }
    return found;
}

QString FakeService::bytesSentTwice() const {
    auto served = m_service->servedRanges();
    // Sorting by starting offset lets one pass compare each range with the end of the previous
    // non-empty range. For example, (first 0, length 100) then (60, 50) gives end 100, and 60 <
    // 100 yields "40 bytes from 60 again".
    std::sort(served.begin(), served.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    qint64 end = 0;
    for (const auto& range : served) {
        // Empty ranges are skipped, so they neither report an overlap nor move the end.
        if (range.length == 0) {
            continue;
        }
        if (range.first < end) {
            return QStringLiteral("%1 bytes from %2 again").arg(end - range.first).arg(range.first);
        }
        end = range.first + range.length;
    }
    return {};
}
