/*
 * Serves one lesson's cached bytes over loopback HTTP from a worker object that lives on the
 * server's own thread. The worker accepts sockets and buffers their input. It parses one request
 * head at a time, then pumps body bytes from the cache file in bounded pieces. After each pump it
 * reports each connection's cursor to the cache file with setReader, so the fetcher knows where
 * the player reads and whether it is blocked. Pumping restarts on the file's changed signal, on
 * each bytesWritten and after a jump hold. The owner's thread shares only the m_failed flag with
 * the worker; the constructor blocks until listen() has a port, and the destructor tears the
 * worker down on its own thread before stopping it.
 */
#include "core/media/loopback_range_server.h"

#include "core/helper/log_categories.h"
#include "core/media/lesson_cache_file.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

// How much may wait in a socket's write buffer, and how much is read from the cache at once.
constexpr qint64 kLoopbackWriteWindow = 256 * 1024;
// Kernel send buffer set on each accepted socket. Because the pump loop checks bytesToWrite before
// each piece, Qt's own buffer can reach just under kLoopbackWriteWindow plus one kLoopbackPiece,
// about 512 KiB.
constexpr qint64 kLoopbackSendBuffer = 128 * 1024;
constexpr qint64 kLoopbackPiece = 256 * 1024;
// How long the body of an answer that starts inside the lesson is held back. The player's
// buffer (GStreamer 1.22's queue2 in ring-buffer mode) asks for such an answer when its reader
// jumps, and decides what that reader gets only once it has taken its lock again: bytes that
// arrive before then (all of a short tail, or its whole window) are copied into the reader's
// smaller buffer, which corrupts the heap and crashes the app. Held back, they always come
// after that decision.
constexpr qint64 kJumpHoldMs = 40;

// Accepts only ASCII letters, digits, '-' and '_', a narrower set than HTTP's token characters; an
// empty text is rejected. Used for the method and for header names.
bool isHttpToken(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Reason phrases for the statuses this server sends; any other status gets "Error".
QByteArray loopbackReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 416:
            return "Range Not Satisfiable";
        case 431:
            return "Request Header Fields Too Large";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

// One connection from the player: reading a request, or answering one.
struct LoopbackConnection {
    QPointer<QTcpSocket> socket;
    // Bytes received but not yet parsed; after a head is taken off, any rest is the next pipelined
    // request.
    QByteArray input;
    // True from a parsed request until finish() or a plain error answer; while true, readFrom only
    // buffers input.
    bool answering = false;
    bool headersSent = false;
    // A HEAD request: sendHeaders sets end equal to the first byte, so no body goes out.
    bool head = false;
    bool closeAfter = false;
    QByteArray range;
    // Before the headers, where the reader asked to start; after them, the next byte offset to
    // write.
    qint64 cursor = 0;
    qint64 end = 0;          // one past the last byte to send
    qint64 holdUntilMs = 0;  // the body waits until then (the worker's clock)
};

// Everything that runs on the server's thread. No signals or slots of its own: its work is
// connected with functors, so moc never sees it.
class LoopbackWorker : public QObject {
public:
    // Built on the owner's thread and then moved; `failed` points into the server's atomic flag,
    // which must outlive the worker.
    LoopbackWorker(LessonCacheFile* file, QByteArray path, const std::atomic<bool>* failed)
        : m_file(file), m_path(std::move(path)), m_failed(failed) {
        m_clock.start();
    }

    // Returns 0 when listening fails, which leaves the server's url empty.
    quint16 listen() {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0)) {
            qCWarning(lcVideo) << "The lesson's loopback server cannot listen:"
                               << m_server->errorString();
            return 0;
        }
        connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // Queued to this thread: the file changes on the window's thread.
        connect(m_file, &LessonCacheFile::changed, this, [this] { pumpAll(); });
        return m_server->serverPort();
    }

    // Iterates over a copy of the keys, because a pump can end a connection and remove its entry
    // while the loop runs.
    void pumpAll() {
        const QList<QTcpSocket*> sockets = m_connections.keys();
        for (QTcpSocket* socket : sockets) {
            pump(socket);
        }
    }

    // Used by the destructor on the worker's thread; the hash is emptied so no later pump finds a
    // connection.
    void closeAll() {
        const QList<QTcpSocket*> sockets = m_connections.keys();
        for (QTcpSocket* socket : sockets) {
            socket->abort();
        }
        m_connections.clear();
    }

private:
    void accept() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            // At most kMaxConnections (16) sockets are served; any extra one is cut at once, with
            // no answer.
            if (m_connections.size() >= LoopbackRangeServer::kMaxConnections) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // What the player has taken, not what the system would buffer for it, drives the
            // fetching: the connection's own buffer is kept small.
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption,
                                    int(kLoopbackSendBuffer));
            // A fresh connection: not answering, no input, cursor and end at 0.
            m_connections.insert(
                socket, LoopbackConnection{socket, {}, false, false, false, false, {}, 0, 0, 0});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        }
    }

    // The reader key is the socket's pointer value, so it is removed from the cache file only if
    // the socket was tracked.
    void drop(QTcpSocket* socket) {
        if (m_connections.remove(socket) > 0) {
            m_file->removeReader(quintptr(socket));
        }
        socket->deleteLater();
    }

    void readFrom(QTcpSocket* socket) {
        auto found = m_connections.find(socket);
        if (found == m_connections.end()) {
            return;
        }
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->readAll();  // closing after an error: nothing more is read
            return;
        }
        found->input += socket->readAll();
        if (!found->answering) {
            nextRequest(socket);
        }
    }

    // Sends a short answer with no lesson bytes.
    void answerPlain(QTcpSocket* socket, int status, bool close,
                     const QByteArray& extra = QByteArray()) {
        // The body is the reason phrase plus a newline, and Content-Length counts it. `extra` must
        // hold whole header lines, each ending in CRLF.
        const QByteArray body = loopbackReason(status) + '\n';
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(status) + ' ' + loopbackReason(status) +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\n" + extra + (close ? "Connection: close\r\n" : "") + "\r\n";
        socket->write(head + body);
        if (close) {
            socket->disconnectFromHost();
        }
    }

    // Takes at most one complete request head from the buffered input. Example: 9000 bytes with no
    // blank line exceed the 8192-byte limit and get 431, then the connection is closed.
    void nextRequest(QTcpSocket* socket) {
        LoopbackConnection& connection = m_connections[socket];
        const qsizetype headEnd = connection.input.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (connection.input.size() > LoopbackRangeServer::kMaxRequestBytes) {
                answerPlain(socket, 431, true);
                connection.input.clear();
            }
            return;
        }
        // The head is complete but, counting its blank line, still longer than the limit.
        if (headEnd + 4 > LoopbackRangeServer::kMaxRequestBytes) {
            answerPlain(socket, 431, true);
            connection.input.clear();
            return;
        }
        const QByteArray head = connection.input.left(headEnd);
        connection.input.remove(0, headEnd + 4);
        const QList<QByteArray> lines = head.split('\n');
        // The request line is split on single spaces, so it must have exactly three parts.
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !isHttpToken(requestLine[0]) ||
            (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0") ||
            !requestLine[1].startsWith('/')) {
            answerPlain(socket, 400, true);
            return;
        }
        // HTTP/1.1 keeps the connection by default and HTTP/1.0 closes it; a Connection header
        // overrides either, and "close" is checked before "keep-alive".
        bool keepAlive = requestLine[2] == "HTTP/1.1";
        QByteArray range;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // No folded lines, no nameless headers.
            if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t') ||
                !isHttpToken(line.left(colon))) {
                answerPlain(socket, 400, true);
                return;
            }
            const QByteArray name = line.left(colon).toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if ((name == "content-length" && value != "0") || name == "transfer-encoding") {
                // Nothing here takes a body; one left unread would be taken for a request.
                answerPlain(socket, 400, true);
                return;
            }
            if (name == "range") {
                range = value;
            } else if (name == "connection") {
                const QByteArray option = value.toLower();
                if (option.contains("close")) {
                    keepAlive = false;
                } else if (option.contains("keep-alive")) {
                    keepAlive = true;
                }
            }
        }
        const QByteArray method = requestLine[0];
        if (method != "GET" && method != "HEAD") {
            answerPlain(socket, 405, !keepAlive, "Allow: GET, HEAD\r\n");
            // On a kept connection, a request that was already pipelined behind this one is parsed
            // now.
            return nextRequestIfAny(socket, keepAlive);
        }
        QByteArray target = requestLine[1];
        // A query string is ignored, so only the path must match the random token path.
        if (const qsizetype query = target.indexOf('?'); query >= 0) {
            target.truncate(query);
        }
        if (target != m_path) {
            answerPlain(socket, 404, !keepAlive);
            return nextRequestIfAny(socket, keepAlive);
        }
        connection.answering = true;
        connection.headersSent = false;
        connection.head = method == "HEAD";
        connection.closeAfter = !keepAlive;
        connection.range = range;
        // Until the length is known the reader waits where it asked to start.
        const auto openStart = LoopbackRangeServer::parseRange(range, qint64(1) << 62);
        connection.cursor = openStart && openStart->first > 0 ? openStart->first : 0;
        connection.holdUntilMs = 0;
        if (connection.cursor > 0) {
            connection.holdUntilMs = m_clock.elapsed() + kJumpHoldMs;
            // Ends the hold even if no other event comes; the guard skips a socket that has since
            // been deleted.
            QTimer::singleShot(kJumpHoldMs, this, [this, guard = QPointer<QTcpSocket>(socket)] {
                if (guard != nullptr) {
                    pump(guard);
                }
            });
        }
        pump(socket);
    }

    void nextRequestIfAny(QTcpSocket* socket, bool keepAlive) {
        if (keepAlive && m_connections.contains(socket)) {
            nextRequest(socket);
        }
    }

    // Checks in order: a failed lesson, missing headers, the jump hold, then copying. Each path
    // except the failure answers tells the cache file where this reader stands.
    void pump(QTcpSocket* socket) {
        auto found = m_connections.find(socket);
        if (found == m_connections.end() || !found->answering) {
            return;
        }
        LoopbackConnection& connection = *found;
        const quintptr reader = quintptr(socket);
        // Once headers are out, a short body cannot be signalled any other way than by cutting the
        // connection.
        if (m_failed->load()) {
            if (connection.headersSent) {
                socket->abort();  // the lesson failed: the player must not wait for ever
                return;
            }
            connection.answering = false;
            m_file->removeReader(reader);
            answerPlain(socket, 502, true);
            return;
        }
        if (!connection.headersSent) {
            // The length is not known yet: the reader is registered as waiting at its cursor, and
            // the file's changed signal pumps again.
            if (!m_file->isServable()) {
                m_file->setReader(reader, connection.cursor, true);
                return;
            }
            sendHeaders(connection);
            if (!connection.answering) {
                return;
            }
        }
        if (m_clock.elapsed() < connection.holdUntilMs) {
            // During the hold the reader counts as waiting only when the cache holds no byte at
            // its cursor, so fetching is not asked for bytes it already has.
            m_file->setReader(reader, connection.cursor, m_file->available(connection.cursor) == 0);
            return;
        }
        bool waiting = false;
        while (connection.cursor < connection.end &&
               socket->bytesToWrite() < kLoopbackWriteWindow) {
            const QByteArray piece = m_file->read(
                connection.cursor, std::min(kLoopbackPiece, connection.end - connection.cursor));
            // An empty read means the byte at the cursor is not cached yet; the file's changed
            // signal resumes the pump.
            if (piece.isEmpty()) {
                waiting = true;
                break;
            }
            socket->write(piece);
            connection.cursor += piece.size();
        }
        m_file->setReader(reader, connection.cursor, waiting);
        if (connection.cursor >= connection.end) {
            finish(socket);
        }
    }

    void sendHeaders(LoopbackConnection& connection) {
        QTcpSocket* socket = connection.socket;
        const LessonCacheFile::Identity identity = m_file->identity();
        const qint64 length = identity.length;
        const std::optional<LoopbackRangeServer::Span> span =
            LoopbackRangeServer::parseRange(connection.range, length);
        if (span && span->first < 0) {
            connection.answering = false;
            answerPlain(socket, 416, connection.closeAfter,
                        "Content-Range: bytes */" + QByteArray::number(length) + "\r\n");
            // A kept connection goes on to any request already buffered behind this one.
            if (!connection.closeAfter) {
                nextRequest(socket);
            }
            return;
        }
        const qint64 first = span ? span->first : 0;
        const qint64 last = span ? span->last : length - 1;
        const int status = span ? 206 : 200;
        const QByteArray type = identity.contentType.isEmpty()
                                    ? QByteArray("application/octet-stream")
                                    : identity.contentType;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + loopbackReason(status) +
                          "\r\nContent-Type: " + type + "\r\nAccept-Ranges: bytes\r\n" +
                          "Content-Length: " + QByteArray::number(last - first + 1) + "\r\n";
        if (span) {
            head += "Content-Range: bytes " + QByteArray::number(first) + '-' +
                    QByteArray::number(last) + '/' + QByteArray::number(length) + "\r\n";
        }
        head += connection.closeAfter ? "Connection: close\r\n\r\n" : "\r\n";
        socket->write(head);
        connection.headersSent = true;
        connection.cursor = first;
        // For HEAD, end equals first, so the next pump finishes at once without a body.
        connection.end = connection.head ? first : last + 1;
    }

    // Ends one answer: the connection is closed, or its next buffered request is parsed.
    void finish(QTcpSocket* socket) {
        LoopbackConnection& connection = m_connections[socket];
        connection.answering = false;
        if (connection.closeAfter) {
            socket->disconnectFromHost();
            return;
        }
        nextRequest(socket);
    }

    LessonCacheFile* m_file;
    QByteArray m_path;
    const std::atomic<bool>* m_failed;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, LoopbackConnection> m_connections;
    QElapsedTimer m_clock;
};

// 16 bytes from the system generator, written as 32 hex characters.
QByteArray randomPathToken() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

}  // namespace

// Returns Span{-1, -1} for an unsatisfiable range and nothing for a malformed or multiple one.
// Example with length 1000: "bytes=-300" gives 700 to 999, and "bytes=-2000" gives 0 to 999.
std::optional<LoopbackRangeServer::Span> LoopbackRangeServer::parseRange(const QByteArray& header,
                                                                         qint64 length) {
    const QByteArray text = header.trimmed();
    if (!text.startsWith("bytes=") || text.contains(',')) {
        return std::nullopt;
    }
    const QByteArray spec = text.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0) {
        return std::nullopt;
    }
    const QByteArray firstText = spec.left(dash).trimmed();
    const QByteArray lastText = spec.mid(dash + 1).trimmed();
    const auto digits = [](const QByteArray& t) {
        // At most 18 digits, so toLongLong cannot overflow qint64.
        return !t.isEmpty() && t.size() <= 18 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (firstText.isEmpty()) {
        if (!digits(lastText)) {
            return std::nullopt;
        }
        const qint64 suffix = lastText.toLongLong();
        // A zero suffix, or any suffix of an empty file, selects no byte.
        if (suffix == 0 || length == 0) {
            return Span{-1, -1};
        }
        return Span{std::max<qint64>(0, length - suffix), length - 1};
    }
    if (!digits(firstText) || (!lastText.isEmpty() && !digits(lastText))) {
        return std::nullopt;
    }
    const qint64 first = firstText.toLongLong();
    if (!lastText.isEmpty() && lastText.toLongLong() < first) {
        return std::nullopt;  // not a valid range: ignored, as a real server does
    }
    const qint64 last = lastText.isEmpty() ? length - 1 : lastText.toLongLong();
    if (first >= length) {
        return Span{-1, -1};
    }
    // The last byte is clamped to the file: "bytes=0-5000" with length 1000 gives 0 to 999.
    return Span{first, std::min(last, length - 1)};
}

// The worker has no parent and is deleted by the destructor. Listening runs on the new thread, and
// the blocking call makes capturing `port` by reference valid.
LoopbackRangeServer::LoopbackRangeServer(LessonCacheFile* file) {
    const QByteArray path = "/lesson/" + randomPathToken();
    auto* worker = new LoopbackWorker(file, path, &m_failed);
    m_root = worker;
    m_thread.setObjectName(QStringLiteral("lesson-server"));
    worker->moveToThread(&m_thread);
    m_thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        worker, [worker, &port] { port = worker->listen(); }, Qt::BlockingQueuedConnection);
    // A port of 0 means listening failed, and the url stays empty.
    if (port != 0) {
        m_url =
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(path)));
    }
}

// The worker and its sockets belong to the server's thread, so they are closed and deleted there,
// blocking, before that thread is stopped and joined.
LoopbackRangeServer::~LoopbackRangeServer() {
    QObject* root = m_root;
    QMetaObject::invokeMethod(
        root,
        [root] {
            static_cast<LoopbackWorker*>(root)->closeAll();
            delete root;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LoopbackRangeServer::setFailed(bool failed) {
    // exchange returns the previous value, so only a real change of the flag wakes the
    // connections.
    if (m_failed.exchange(failed) == failed) {
        return;
    }
    auto* worker = static_cast<LoopbackWorker*>(m_root);
    // Queued so the pump runs on the worker's thread, where every waiting request gets 502 or,
    // once headers are out, is cut.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->pumpAll(); }, Qt::QueuedConnection);
}
