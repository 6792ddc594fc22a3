#pragma once

#include "learning_service.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <memory>

// The learning service started in-process on 127.0.0.1 at a random port, over TLS with the
// build's development certificate (trusted by this build) or with one the client must refuse.
// It serves the demo data; the account "student" signs in with kPassword.
class FakeService {
public:
    enum class Certificate {
        Trusted,
        Untrusted,         // self-signed
        Expired,           // by the trusted authority, expired
        WrongHost,         // by the trusted authority, for another host name
        UnknownAuthority,  // for 127.0.0.1, by an authority the client does not know
        ProxiedHost,       // by the trusted authority, for kProxiedHost (reached through a proxy)
    };

    static inline const QString kUsername = QStringLiteral("student");
    static inline const QString kPassword = QStringLiteral("fake-service-password");
    // A name that resolves nowhere; only the tests' proxy takes it to this service.
    static inline const QString kProxiedHost = QStringLiteral("service.orvane.test");

    // A certificate of the build's test set and its private key.
    struct Credentials {
        QSslCertificate certificate;
        QSslKey key;
    };
    static Credentials credentials(Certificate certificate);
    // A scripted answer with that status, body and content type.
    static ScriptedReply answer(int status, QByteArray body,
                                QByteArray contentType = "application/json");
    // A local port with nothing listening on it.
    static quint16 closedPort();

    // Serves the catalogue in `dataFile` and the files of the storage folder next to it.
    explicit FakeService(Certificate certificate = Certificate::Trusted,
                         const QString& dataFile = QStringLiteral(ORVANE_DEMO_DATA_FILE));
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    LearningService& service() { return *m_service; }
    LearningService* operator->() { return m_service.get(); }
    quint16 port() const { return m_port; }
    // https://127.0.0.1:<port>/api/v1/
    QUrl baseUrl() const;
    // The requests seen on one route path (e.g. "/api/v1/login"), in order.
    QList<SeenRequest> requestsTo(const QString& path) const;
    // The first byte of a file the service sent more than once, as "N bytes from OFFSET again";
    // empty when no byte went out twice.
    QString bytesSentTwice() const;

private:
    std::unique_ptr<LearningService> m_service;
    quint16 m_port = 0;
};
