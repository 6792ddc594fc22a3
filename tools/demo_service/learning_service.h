#pragma once

#include "scripted_reply.h"
#include "seen_request.h"
#include "service_catalogue.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <boost/json/value.hpp>
#include <optional>

class QHttpServerResponder;
class QTcpSocket;

// The learning service's REST API under /api/v1/ over TLS, plus the files under /storage/. The
// demo executable and the tests' fake service are both this class.
//
// Routes: POST login (multipart form: username, password), GET subjects/user,
// GET courses/user?subject_id=, GET units/course/<id>, GET lessons/unit/<id>,
// GET materials/lesson/video/<id>, POST lessons/progress/<id>, POST logout. Every route but login
// needs "Authorization: Bearer <token>" with a token that login issued and logout has not revoked.
//
// For tests and for faulting the running demo, each route (named as above without the identifier,
// e.g. "units/course"; the files under /storage/ are the route "storage") can be given a scripted
// reply: another answer, or the real one stalled, throttled or cut on the wire (see ScriptedReply).
// A script stays until it is removed. Every request is recorded.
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

    // Every route's name, as scripts name them.
    static QStringList routeNames();

    void script(const QString& route, const ScriptedReply& reply) { m_scripts[route] = reply; }
    // The route answers normally again.
    void unscript(const QString& route) { m_scripts.remove(route); }
    void clearScripts() { m_scripts.clear(); }
    // The route's script; an empty one (the real answer, unchanged) when it has none.
    ScriptedReply scriptFor(const QString& route) const { return m_scripts.value(route); }

    // Closes every open connection and stops listening for `duration` (clients are refused), then
    // listens on the same address and port again. A call while refusing changes nothing.
    void refuseConnections(std::chrono::milliseconds duration);

    // How many requests whose answer is held back (never answered, or stalled after the headers)
    // still have their connection open: a client that gives up on one closes it, and this drops.
    int heldOpen() const;

    const QList<SeenRequest>& seenRequests() const { return m_seen; }
    void clearSeenRequests() { m_seen.clear(); }

    // The bytes of a file under /storage/ that went onto a connection: where they start in the
    // file and how many were written (a cut reply counts only what was sent).
    struct ServedRange {
        QString path;
        qint64 first = 0;
        qint64 length = 0;
    };
    const QList<ServedRange>& servedRanges() const { return m_served; }
    void clearServedRanges() { m_served.clear(); }

    // Serves `content` at `path` (e.g. "/storage/videos/lesson.webm") in place of the file there,
    // as a new version of it would be: another length, another ETag.
    void replaceFile(const QString& path, const QByteArray& content);
    // A new version of the file at `path` that is `bytes` long: cut short, or padded with zeros.
    // False when there is no such file.
    bool resizeFile(const QString& path, qint64 bytes);
    // The files as they are in the storage folder again.
    void restoreFiles() {
        m_replacedFiles.clear();
        m_replacedTags.clear();
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
        // For a file under /storage/: where the body starts in the file.
        qint64 fileOffset = -1;
        QString filePath = QString();
    };

    static Reply json(int status, const boost::json::value& body);
    static Reply message(int status, const QString& text);

    Reply route(const SeenRequest& request, const QString& routeName, const QString& id);
    Reply signIn(const SeenRequest& request);
    // A file under /storage/, whole or the one byte range that `range` (a Range header) asks for,
    // so that media players can seek.
    Reply file(const QString& path, const QByteArray& range) const;
    // The bytes of the file at a /storage/ path (a replaced one included), or nothing.
    std::optional<QByteArray> fileBytes(const QString& path) const;
    // Where the file at a /storage/ path is on disk, or nothing (none there, or outside).
    std::optional<QString> storedPath(const QString& path) const;
    // The account name behind the request's bearer token, or nothing.
    std::optional<QString> signedInUser(const SeenRequest& request) const;

    static void send(QHttpServerResponder& responder, const Reply& reply);
    // Writes a reply straight to the connection, shaped as `script` says: stalled after the
    // headers, paced, or cut short.
    void sendRaw(QTcpSocket* socket, const Reply& reply, const ScriptedReply& script);
    // Remembers a connection whose answer is held back, for heldOpen().
    void keepHeld(QTcpSocket* socket);
    // Starts a served-range entry for a file reply; gives its index, or -1 for other replies.
    qsizetype noteServed(const Reply& reply);

    ServiceCatalogue m_catalogue;
    QString m_origin;
    QHash<QString, QString> m_passwords;
    QHash<QString, QString> m_tokens;            // token -> account name
    QHash<QString, QSet<QString>> m_progressed;  // account name -> lesson identifiers
    QHash<QString, ScriptedReply> m_scripts;
    QList<SeenRequest> m_seen;
    QList<QPointer<QTcpSocket>> m_held;
    QList<ServedRange> m_served;
    QHash<QString, QByteArray> m_replacedFiles;
    QHash<QString, QByteArray> m_replacedTags;
};
