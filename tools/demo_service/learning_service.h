#pragma once

#include "scripted_reply.h"
#include "seen_request.h"
#include "service_catalogue.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <boost/json/value.hpp>

class QHttpServerResponder;

// The learning service's REST API under /api/v1/ over TLS, plus the files under /storage/. The
// demo executable and the tests' fake service are both this class.
//
// Routes: POST login (multipart form: username, password), GET subjects/user,
// GET courses/user?subject_id=, GET units/course/<id>, GET lessons/unit/<id>,
// GET materials/lesson/video/<id>, POST lessons/progress/<id>, POST logout. Every route but login
// needs "Authorization: Bearer <token>" with a token that login issued and logout has not revoked.
//
// For tests, each route (named as above without the identifier, e.g. "units/course") can be given a
// scripted reply, and every request is recorded.
class LearningService : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit LearningService(ServiceCatalogue catalogue, QObject* parent = nullptr);
    ~LearningService() override;

    // Sets up TLS and listens; gives the port, or 0 when listening failed.
    quint16 start(const QSslCertificate& certificate, const QSslKey& key,
                  const QHostAddress& address, quint16 port);
    // The scheme, host and port that picture and video addresses start with.
    QString origin() const { return m_origin; }
    void setOrigin(const QString& origin) { m_origin = origin; }

    // The password an account signs in with; accounts without one cannot sign in.
    void setPassword(const QString& username, const QString& password);
    // Issues a token as a successful sign-in would.
    QString issueToken(const QString& username);
    bool isValidToken(const QString& token) const { return m_tokens.contains(token); }

    void script(const QString& route, const ScriptedReply& reply) { m_scripts[route] = reply; }
    void clearScripts() { m_scripts.clear(); }

    const QList<SeenRequest>& seenRequests() const { return m_seen; }
    void clearSeenRequests() { m_seen.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
    };

    static Reply json(int status, const boost::json::value& body);
    static Reply message(int status, const QString& text);

    Reply route(const SeenRequest& request, const QString& routeName, const QString& id);
    Reply signIn(const SeenRequest& request);
    // A file under /storage/, whole or the one byte range that `range` (a Range header) asks for,
    // so that media players can seek.
    Reply file(const QString& path, const QByteArray& range) const;
    // The account name behind the request's bearer token, or nothing.
    std::optional<QString> signedInUser(const SeenRequest& request) const;

    static void send(QHttpServerResponder& responder, const Reply& reply);
    // Writes a scripted reply straight to the connection: cut short or a byte at a time.
    void sendRaw(QTcpSocket* socket, const ScriptedReply& script);

    ServiceCatalogue m_catalogue;
    QString m_origin;
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_tokens;            // token -> account name
    QHash<QString, QSet<QString>> m_progressed;  // account name -> lesson identifiers
    QHash<QString, ScriptedReply> m_scripts;
    QList<SeenRequest> m_seen;
};
