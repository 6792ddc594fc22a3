/*
 * An HTTPS test service that imitates the learning API and its file storage. Every request is
 * recorded first, then reduced to a route name and an optional id. A per-route ScriptedReply can
 * hold the connection, drop it, delay the answer, replace it with a fixed reply, or shape the
 * bytes on the wire. Otherwise route dispatches to sign-in, catalogue and progress handlers,
 * checking bearer tokens that signIn issues. Storage files are served with ETags and single byte
 * ranges, and overridden content can stand in for them. start should be called before serving,
 * because m_origin, which goes into catalogue URLs, is set there.
 */
#include "learning_service.h"

#include "multipart_form.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <boost/json/serialize.hpp>
#include <memory>

namespace {

const QString kApiPrefix = QStringLiteral("/api/v1/");
const QString kStoragePrefix = QStringLiteral("/storage/");

// Routes whose last path segment is an identifier.
const QStringList kRoutesWithId = {QStringLiteral("units/course"), QStringLiteral("lessons/unit"),
                                   QStringLiteral("materials/lesson/video"),
                                   QStringLiteral("lessons/progress")};

// Methods outside this list become "OTHER", which never matches the GET and POST checks in route.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        default:
            return "OTHER";
    }
}

// Converts Qt text to UTF-8 for boost::json, keeping the explicit byte length.
boost::json::string jsonText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// The first and last byte of a single "bytes=first-last", "bytes=first-" or "bytes=-suffix"
// range within `size` bytes; nothing when it is malformed or lies outside.
std::optional<QPair<qint64, qint64>> byteRange(const QByteArray& header, qint64 size) {
    // Multi-range requests are refused outright, so the caller answers them with 416.
    if (!header.startsWith("bytes=") || header.contains(',')) {
        return std::nullopt;
    }
    const QByteArray range = header.mid(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    if (dash < 0) {
        return std::nullopt;
    }
    bool firstOk = true;
    bool lastOk = true;
    const QByteArray firstText = range.left(dash).trimmed();
    const QByteArray lastText = range.mid(dash + 1).trimmed();
    // Suffix form: with size 1000, "bytes=-300" gives 700..999, and "bytes=-5000" is clamped to
    // 0..999.
    if (firstText.isEmpty()) {
        const qint64 suffix = lastText.toLongLong(&lastOk);
        if (!lastOk || suffix <= 0 || size == 0) {
            return std::nullopt;
        }
        return QPair<qint64, qint64>{qMax<qint64>(0, size - suffix), size - 1};
    }
    const qint64 first = firstText.toLongLong(&firstOk);
    // An open end means the last byte. An end past the file is clamped: "bytes=1000-30999" on a
    // 20000-byte file gives 1000..19999. A start at or beyond the size is rejected.
    qint64 last = size - 1;
    if (!lastText.isEmpty()) {
        last = qMin(lastText.toLongLong(&lastOk), size - 1);
    }
    if (!firstOk || !lastOk || first < 0 || first >= size || last < first) {
        return std::nullopt;
    }
    return QPair<qint64, qint64>{first, last};
}

QByteArray contentTypeFor(const QString& path) {
    // The suffix match ignores case, so "clip.WEBM" is still video/webm.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) {
        return "image/svg+xml";
    }
    if (suffix == QLatin1String("png")) {
        return "image/png";
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return "image/jpeg";
    }
    if (suffix == QLatin1String("webm")) {
        return "video/webm";
    }
    if (suffix == QLatin1String("mp4")) {
        return "video/mp4";
    }
    return "application/octet-stream";
}

}  // namespace

LearningService::LearningService(ServiceCatalogue catalogue, QObject* parent)
    : QAbstractHttpServer(parent), m_catalogue(std::move(catalogue)) {}

LearningService::~LearningService() = default;

quint16 LearningService::start(const QSslCertificate& certificate, const QSslKey& key,
                               const QHostAddress& address, quint16 port) {
    // QtHttpServer 6.4 only serves TLS when it is set up before listening.
    sslSetup(certificate, key);
    // A port of 0 lets the system choose one, and the bound port is returned. The origin is fixed
    // by the first successful start only.
    const quint16 bound = listen(address, port);
    if (bound != 0 && m_origin.isEmpty()) {
        m_origin = QStringLiteral("https://localhost:%1").arg(bound);
    }
    return bound;
}

QStringList LearningService::routeNames() {
    return {QStringLiteral("login"),
            QStringLiteral("subjects/user"),
            QStringLiteral("courses/user"),
            QStringLiteral("units/course"),
            QStringLiteral("lessons/unit"),
            QStringLiteral("materials/lesson/video"),
            QStringLiteral("lessons/progress"),
            QStringLiteral("logout"),
            QStringLiteral("storage")};
}

void LearningService::setPassword(const QString& username, const QString& password) {
    m_passwords[username] = password;
}

// 32 random bytes give a 64-character hex token. Tokens stay valid until a logout removes them.
QString LearningService::issueToken(const QString& username) {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString token = QString::fromLatin1(bytes.toHex());
    m_tokens.insert(token, username);
    return token;
}

bool LearningService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // The request is recorded before any script applies, so held, dropped and delayed requests all
    // appear in m_seen.
    SeenRequest seen;
    seen.method = methodName(request.method());
    seen.path = request.url().path();
    seen.query = request.query().queryItems(QUrl::FullyDecoded);
    seen.headers = request.headers();
    seen.body = request.body();
    if (const auto boundary = MultipartForm::boundary(seen.header("Content-Type"))) {
        // If the multipart parse fails, the fields stay as they were, empty for a new request.
        seen.formFields = MultipartForm::parse(seen.body, *boundary).value_or(seen.formFields);
    }
    m_seen.append(seen);

    QString routeName;
    QString id;
    if (seen.path.startsWith(kApiPrefix)) {
        routeName = seen.path.mid(kApiPrefix.size());
        // For example, "/api/v1/lessons/unit/7" gives route "lessons/unit" and id "7". Other API
        // paths keep their whole remainder as the route name, which route then rejects with 404
        // unless it is a known name.
        for (const QString& withId : kRoutesWithId) {
            if (routeName.startsWith(withId + QLatin1Char('/'))) {
                id = routeName.mid(withId.size() + 1);
                routeName = withId;
                break;
            }
        }
    } else if (seen.path.startsWith(kStoragePrefix)) {
        routeName = QStringLiteral("storage");
    }

    // A route with no script, including the empty name of a path outside both prefixes, gets a
    // default-constructed ScriptedReply.
    const ScriptedReply script = m_scripts.value(routeName);
    if (script.neverAnswer) {
        // The request is taken; the connection stays open with nothing more said.
        keepHeld(socket);
        return true;
    }
    // Shared so that the lambda stays copyable for QTimer::singleShot while the responder itself
    // is not copied.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<QTcpSocket> guard(socket);
    auto answer = [this, responder, guard, script, seen, routeName, id] {
        // The client may have gone while the reply was delayed; writing then would crash.
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            return;
        }
        if (script.dropConnection) {
            guard->abort();
            return;
        }
        // A scripted status replaces the whole routed reply, and the handler is not run at all.
        const Reply reply = script.status ? Reply{*script.status, script.body, script.contentType,
                                                  script.extraHeaders}
                                          : route(seen, routeName, id);
        // Wire shaping bypasses the responder, because sendRaw writes status, headers and body to
        // the socket itself.
        if (script.shapesTheWire()) {
            sendRaw(guard, reply, script);
            return;
        }
        // Only file replies are noted. Here the whole body is written at once, so its full size is
        // recorded.
        if (const qsizetype served = noteServed(reply); served >= 0) {
            m_served[served].length = reply.body.size();
        }
        send(*responder, reply);
    };
    // A drop is deferred even when no delay is set.
    if (script.delay.count() > 0 || script.dropConnection) {
        // Aborting is left to the next event-loop turn, when the server is done with the socket.
        QTimer::singleShot(script.delay, this, answer);
    } else {
        answer();
    }
    return true;
}

void LearningService::refuseConnections(std::chrono::milliseconds duration) {
    // Servers that are not listening are skipped, and so are not reopened later either.
    for (QTcpServer* server : servers()) {
        if (!server->isListening()) {
            continue;
        }
        const QHostAddress address = server->serverAddress();
        const quint16 port = server->serverPort();
        server->close();
        // Reopens on the same address and port after the duration. If the server object is gone by
        // then, nothing happens.
        QTimer::singleShot(duration, this, [server = QPointer<QTcpServer>(server), address, port] {
            if (server && !server->listen(address, port)) {
                qWarning("The service cannot listen on port %u again: %s", port,
                         qPrintable(server->errorString()));
            }
        });
    }
    // Every connection goes, idle kept-alive ones too: a client must not get through on one.
    // The servers own those they accepted, being set up included; the service those in use.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // Aborting, not closing, discards anything unsent, so no partial reply reaches a client.
        socket->abort();
    }
}

void LearningService::keepHeld(QTcpSocket* socket) {
    // Sockets already destroyed are pruned on each call, so the list does not keep growing with
    // dead entries.
    m_held.removeIf([](const QPointer<QTcpSocket>& gone) { return gone.isNull(); });
    m_held.append(QPointer<QTcpSocket>(socket));
}

int LearningService::heldOpen() const {
    int open = 0;
    for (const QPointer<QTcpSocket>& socket : m_held) {
        // Counts only live, connected sockets. Held sockets that the peer closed do not count.
        open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    return open;
}

void LearningService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto responder = makeResponder(request, socket);
    // The same JSON 404 message shape that route uses for unknown API paths.
    send(responder, message(404, QStringLiteral("المسار غير موجود")));
}

LearningService::Reply LearningService::json(int status, const boost::json::value& body) {
    return Reply{
        status, QByteArray::fromStdString(boost::json::serialize(body)), "application/json", {}};
}

LearningService::Reply LearningService::message(int status, const QString& text) {
    return json(status, boost::json::object{{"message", jsonText(text)}});
}

void LearningService::send(QHttpServerResponder& responder, const Reply& reply) {
    // The status is cast without a check, so any int in a Reply goes out as given.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.extraHeaders) {
        responder.writeHeader(name, value);
    }
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

// Content-Length always announces the full reply body, even when the body is then stalled or cut.
// The reason phrase is always "Scripted".
void LearningService::sendRaw(QTcpSocket* socket, const Reply& reply, const ScriptedReply& script) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.extraHeaders) {
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head);
    socket->flush();
    // Headers only: the connection is kept and nothing more is written.
    if (script.stallAfterHeaders) {
        keepHeld(socket);
        return;
    }
    // For example, a 100000-byte body with closeAfterBodyBytes 5000 sends the first 5000 bytes and
    // then closes. With no cut, the whole body goes out.
    const QByteArray body = reply.body.left(script.closeAfterBodyBytes.value_or(reply.body.size()));
    const bool cut = script.closeAfterBodyBytes.has_value();
    const qsizetype served = noteServed(reply);
    QPointer<QTcpSocket> guard(socket);
    // Closed once the bytes are out, so the client sees a body cut short, not no answer.
    const auto finish = [this, guard, cut] {
        if (cut && guard) {
            guard->flush();
            // The short delay after the flush gives the written bytes time to leave, because abort
            // discards whatever is still buffered.
            QTimer::singleShot(50, this, [guard] {
                if (guard) {
                    guard->abort();
                }
            });
        }
    };
    const bool paced = script.bytePause.count() > 0 || script.bytesPerSecond > 0;
    if (!paced) {
        socket->write(body);
        if (served >= 0) {
            m_served[served].length = body.size();
        }
        finish();
        return;
    }
    // A byte at a time, or about a tenth of the rate ten times a second.
    const qsizetype piece =
        script.bytePause.count() > 0 ? 1 : qMax<qsizetype>(1, script.bytesPerSecond / 10);
    // The timer is parented to the service, not the socket, so it checks the guard on every tick
    // and deletes itself.
    auto* timer = new QTimer(this);
    timer->setInterval(script.bytePause.count() > 0 ? script.bytePause
                                                    : std::chrono::milliseconds(100));
    auto next = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, timer,
            [this, timer, guard, next, body, piece, finish, served] {
                if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
                const QByteArray out = body.mid(*next, piece);
                guard->write(out);
                // The bounds check keeps a tick from writing into m_served if the list no longer
                // holds that index.
                if (served >= 0 && served < m_served.size()) {
                    m_served[served].length += out.size();
                }
                *next += piece;
                // The tick that reaches the end stops the timer and runs the cut, if any. For
                // example, 12000 bytes in 2000-byte pieces take six ticks.
                if (*next >= body.size()) {
                    timer->stop();
                    timer->deleteLater();
                    finish();
                }
            });
    timer->start();
}

qsizetype LearningService::noteServed(const Reply& reply) {
    // A negative fileOffset marks a reply that is not file content. A served range starts with
    // length 0, and the sending path fills it in.
    if (reply.fileOffset < 0) {
        return -1;
    }
    m_served.append(ServedRange{reply.filePath, reply.fileOffset, 0});
    return m_served.size() - 1;
}

std::optional<QString> LearningService::signedInUser(const SeenRequest& request) const {
    const QByteArray authorization = request.header("Authorization");
    // The token is everything after the 7 characters "Bearer ". An unknown token counts as not
    // signed in.
    if (!authorization.startsWith("Bearer ")) {
        return std::nullopt;
    }
    const QString token = QString::fromLatin1(authorization.mid(7));
    const auto found = m_tokens.constFind(token);
    if (found == m_tokens.cend()) {
        return std::nullopt;
    }
    return *found;
}

LearningService::Reply LearningService::route(const SeenRequest& request, const QString& routeName,
                                              const QString& id) {
    // Only GET reads storage. Other methods on a storage path are not under the API prefix, so
    // they fall through to the 404 below.
    if (request.path.startsWith(kStoragePrefix) && request.method == "GET") {
        return file(request.path, request.header("Range"));
    }
    if (!request.path.startsWith(kApiPrefix)) {
        return message(404, QStringLiteral("المسار غير موجود"));
    }
    const bool post = request.method == "POST";
    if (routeName == QLatin1String("login")) {
        return post ? signIn(request) : message(405, QStringLiteral("الطريقة غير مسموحة"));
    }
    const QStringList gets = {QStringLiteral("subjects/user"), QStringLiteral("courses/user"),
                              QStringLiteral("units/course"), QStringLiteral("lessons/unit"),
                              QStringLiteral("materials/lesson/video")};
    const QStringList posts = {QStringLiteral("lessons/progress"), QStringLiteral("logout")};
    if (!gets.contains(routeName) && !posts.contains(routeName)) {
        return message(404, QStringLiteral("المسار غير موجود"));
    }
    // Known routes used with the wrong method get 405. For example, a GET on "logout" or a POST on
    // "subjects/user".
    if (posts.contains(routeName) != post) {
        return message(405, QStringLiteral("الطريقة غير مسموحة"));
    }
    // The token is checked only after route and method, so an unknown route answers 404 even
    // without signing in.
    const auto account = signedInUser(request);
    if (!account) {
        return message(401, QStringLiteral("انتهت الجلسة، يرجى تسجيل الدخول من جديد"));
    }
    const auto notFound = message(404, QStringLiteral("العنصر المطلوب غير موجود"));
    const auto listReply = [&](const std::optional<boost::json::array>& list) {
        return list ? json(200, boost::json::object{{"data", *list}}) : notFound;
    };

    if (routeName == QLatin1String("subjects/user")) {
        return json(200, boost::json::object{{"data", m_catalogue.subjects()}});
    }
    if (routeName == QLatin1String("courses/user")) {
        QString subjectId;
        // If "subject_id" appears more than once, the last value wins.
        for (const auto& [name, value] : request.query) {
            if (name == QLatin1String("subject_id")) {
                subjectId = value;
            }
        }
        if (subjectId.isEmpty()) {
            return json(
                422,
                boost::json::object{
                    {"message", jsonText(QStringLiteral("المادة مطلوبة"))},
                    {"errors", {{"subject_id", {jsonText(QStringLiteral("حقل المادة مطلوب"))}}}}});
        }
        return listReply(m_catalogue.courses(subjectId, m_origin));
    }
    if (routeName == QLatin1String("units/course")) {
        return listReply(m_catalogue.units(id));
    }
    if (routeName == QLatin1String("lessons/unit")) {
        // Lessons are listed with the set of lesson ids this account has marked, which the
        // progress route fills in.
        return listReply(m_catalogue.lessons(id, m_progressed.value(*account)));
    }
    if (routeName == QLatin1String("materials/lesson/video")) {
        const auto video = m_catalogue.video(id, m_origin);
        return video ? json(200, boost::json::object{{"data", *video}}) : notFound;
    }
    if (routeName == QLatin1String("lessons/progress")) {
        if (!m_catalogue.hasLesson(id)) {
            return notFound;
        }
        // Progress is kept per account name, not per token, so it survives signing in again.
        m_progressed[*account].insert(id);
        return message(200, QStringLiteral("تم تسجيل تقدّمك في الدرس"));
    }
    // logout
    m_tokens.remove(QString::fromLatin1(request.header("Authorization").mid(7)));
    return message(200, QStringLiteral("تم تسجيل الخروج بنجاح"));
}

// Reads username and password from the multipart fields. Both missing fields are reported together
// with 422. An unknown user and a wrong password get the same 422 answer.
LearningService::Reply LearningService::signIn(const SeenRequest& request) {
    QString username;
    QString password;
    for (const auto& [name, value] : request.formFields) {
        if (name == QLatin1String("username")) {
            username = value;
        } else if (name == QLatin1String("password")) {
            password = value;
        }
    }
    boost::json::object errors;
    if (username.isEmpty()) {
        errors["username"] = boost::json::array{jsonText(QStringLiteral("حقل اسم المستخدم مطلوب"))};
    }
    if (password.isEmpty()) {
        errors["password"] = boost::json::array{jsonText(QStringLiteral("حقل كلمة المرور مطلوب"))};
    }
    if (!errors.empty()) {
        return json(422, boost::json::object{
                             {"message", jsonText(QStringLiteral("البيانات المدخلة غير صالحة"))},
                             {"errors", errors}});
    }
    const auto user = m_catalogue.user(username);
    const auto expected = m_passwords.constFind(username);
    // A user must exist in the catalogue and also have a password set through setPassword.
    if (!user || expected == m_passwords.cend() || *expected != password) {
        return json(422,
                    boost::json::object{
                        {"message", jsonText(QStringLiteral("بيانات الدخول غير صحيحة"))},
                        {"errors",
                         {{"password",
                           {jsonText(QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة"))}}}}});
    }
    return json(200, boost::json::object{
                         {"message", jsonText(QStringLiteral("تم تسجيل الدخول بنجاح"))},
                         {"data", {{"token", jsonText(issueToken(username))}, {"user", *user}}}});
}

std::optional<QString> LearningService::storedPath(const QString& path) const {
    // Only files inside the storage folder are served, whatever the path says.
    const QString relative = QDir::cleanPath(path.mid(1));
    if (relative.startsWith(QLatin1String("..")) || relative.contains(QLatin1String("/../")) ||
        !relative.startsWith(QLatin1String("storage/"))) {
        return std::nullopt;
    }
    const QString root = QDir(m_catalogue.storageFolder()).canonicalPath();
    // canonicalFilePath resolves symlinks and is empty for a missing file. The result must still
    // lie under the canonical storage root and be a regular file.
    const QString full = QFileInfo(QDir(root).filePath(relative)).canonicalFilePath();
    if (full.isEmpty() || !full.startsWith(root + QLatin1Char('/')) || !QFileInfo(full).isFile()) {
        return std::nullopt;
    }
    return full;
}

std::optional<QByteArray> LearningService::fileBytes(const QString& path) const {
    // Content set by replaceFile wins over the file on disk, and it needs no disk file at all.
    const auto replaced = m_replacedFiles.constFind(path);
    if (replaced != m_replacedFiles.cend()) {
        return *replaced;
    }
    const std::optional<QString> full = storedPath(path);
    QFile content(full.value_or(QString()));
    if (!full || !content.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return content.readAll();
}

void LearningService::replaceFile(const QString& path, const QByteArray& content) {
    m_replacedFiles[path] = content;
    // The ETag is the first 16 hex characters of the content's SHA-1, in quotes, so new content
    // gets a new tag.
    m_replacedTags[path] =
        '"' + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(16) + '"';
}

// Shrinks the content, or grows it with zero bytes. For example, 10 bytes resized to 15 gains 5
// zeros. The result is stored as replaced content.
bool LearningService::resizeFile(const QString& path, qint64 bytes) {
    std::optional<QByteArray> content = fileBytes(path);
    if (!content || bytes < 0) {
        return false;
    }
    const qint64 size = content->size();
    content->resize(bytes);
    if (bytes > size) {
        std::fill(content->begin() + size, content->end(), '\0');
    }
    replaceFile(path, *content);
    return true;
}

LearningService::Reply LearningService::file(const QString& path, const QByteArray& range) const {
    // Its length and validator first, and only the bytes asked for, as a real server answers:
    // a long lesson is not read (nor hashed) whole for each range of it.
    const auto replaced = m_replacedFiles.constFind(path);
    const bool isReplaced = replaced != m_replacedFiles.cend();
    const std::optional<QString> stored = isReplaced ? std::nullopt : storedPath(path);
    const auto missing = [] { return message(404, QStringLiteral("الملف غير موجود")); };
    if (!isReplaced && !stored) {
        return missing();
    }
    qint64 size = 0;
    QByteArray tag;
    if (isReplaced) {
        size = replaced->size();
        tag = m_replacedTags.value(path);
    } else {
        const QFileInfo info(*stored);
        size = info.size();
        // A validator as common servers make it: another version of the file (another length,
        // or written since) has another one.
        tag = '"' + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + '-' +
              QByteArray::number(size, 16) + '"';
    }
    const auto bytes = [&](qint64 first, qint64 count) -> std::optional<QByteArray> {
        if (isReplaced) {
            return replaced->mid(first, count);
        }
        QFile content(*stored);
        if (!content.open(QIODevice::ReadOnly) || !content.seek(first)) {
            return std::nullopt;
        }
        QByteArray read = content.read(count);
        // A short read is treated as a missing file and answered with 404.
        if (read.size() != count) {
            return std::nullopt;
        }
        return read;
    };
    const QByteArray type = contentTypeFor(path);
    const QPair<QByteArray, QByteArray> acceptRanges{"Accept-Ranges", "bytes"};
    const QPair<QByteArray, QByteArray> etag{"ETag", tag};
    if (range.isEmpty()) {
        const std::optional<QByteArray> whole = bytes(0, size);
        if (!whole) {
            return missing();
        }
        // A whole-file reply records offset 0 and the path, so noteServed tracks it.
        return Reply{200, *whole, type, {acceptRanges, etag}, 0, path};
    }
    const std::optional<QPair<qint64, qint64>> span = byteRange(range, size);
    if (!span) {
        return Reply{
            416,
            {},
            type,
            {acceptRanges, etag, {"Content-Range", "bytes */" + QByteArray::number(size)}}};
    }
    const auto [first, last] = *span;
    const std::optional<QByteArray> body = bytes(first, last - first + 1);
    if (!body) {
        return missing();
    }
    // For example, 1000..30999 of a 200000-byte file gives "bytes 1000-30999/200000". The offset
    // passed on is first.
    const QByteArray contentRange = "bytes " + QByteArray::number(first) + '-' +
                                    QByteArray::number(last) + '/' + QByteArray::number(size);
    return Reply{206,   *body, type, {acceptRanges, etag, {"Content-Range", contentRange}},
                 first, path};
}
