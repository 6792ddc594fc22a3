/*
 * Serves one fixed HTTP response over TLS to every request, from a thread of its own. The
 * constructor creates an AnswerWorker, moves it into that thread, and makes it listen there
 * through a blocking call that hands the chosen port back. Each accepted socket gathers request
 * bytes until the blank line that ends the headers, then gets the stored response. With a byte
 * pause, the headers go out at once and the body follows one byte per timer tick. The destructor
 * stops the thread, and the worker is deleted when the thread finishes.
 */
#include "support/threaded_answer_server.h"

#include "support/fake_service.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

// The server's half, living in the server's thread.
class AnswerWorker : public QObject {
public:
    AnswerWorker(QByteArray answer, std::chrono::milliseconds bytePause)
        : m_answer(std::move(answer)), m_bytePause(bytePause) {}

    // Runs in the worker's thread, so the server and every socket it accepts belong to that
    // thread. Port 0 lets the system pick a free port. A result of 0 means listening failed, which
    // the constructor turns into an exception.
    quint16 listen() {
        const FakeService::Credentials trusted =
            FakeService::credentials(FakeService::Certificate::Trusted);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(trusted.certificate);
        tls.setPrivateKey(trusted.key);
        m_server = new QSslServer(this);
        m_server->setSslConfiguration(tls);
        // One signal can announce several connections, so the loop takes every pending one.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection())) {
                serve(socket);
            }
        });
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

private:
    void serve(QSslSocket* socket) {
        // The buffer is shared only by this socket's readyRead handler, so it persists between
        // reads.
        auto head = std::make_shared<QByteArray>();
        // The handlers use the socket as their context object, so they go away when the socket is
        // deleted.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
            *head += socket->readAll();
            if (!head->contains("\r\n\r\n")) {
                return;
            }
            // The request body, if any, is ignored. Clearing the buffer lets a kept-alive
            // connection send another request and get the same response again.
            head->clear();
            answer(socket);
        });
    }

    void answer(QSslSocket* socket) {
        if (m_bytePause.count() == 0) {
            socket->write(m_answer);
            return;
        }
        // For example, a 60-byte header block whose blank line starts at index 56 gives bodyStart
        // 60, the first body byte.
        const qsizetype bodyStart = m_answer.indexOf("\r\n\r\n") + 4;
        socket->write(m_answer.left(bodyStart));
        // The timer is parented to the socket, so it is deleted with the socket even if it has not
        // finished.
        auto* timer = new QTimer(socket);
        timer->setInterval(m_bytePause);
        auto next = std::make_shared<qsizetype>(bodyStart);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, next] {
            if (*next >= m_answer.size()) {
                timer->deleteLater();
                return;
            }
            socket->write(m_answer.mid(*next, 1));
            ++*next;
        });
        timer->start();
    }

    QByteArray m_answer;
    std::chrono::milliseconds m_bytePause;
    QSslServer* m_server = nullptr;
};

ThreadedAnswerServer::ThreadedAnswerServer(QByteArray answer, std::chrono::milliseconds bytePause) {
    m_worker = new AnswerWorker(std::move(answer), bytePause);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // The thread must already be running, or the blocking call would never return. The lambda's
    // return value is written into m_port.
    QMetaObject::invokeMethod(
        m_worker, [this] { return m_worker->listen(); }, Qt::BlockingQueuedConnection, &m_port);
    if (m_port == 0) {
        throw std::runtime_error("the answer server could not listen");
    }
}

ThreadedAnswerServer::~ThreadedAnswerServer() {
    // Waiting keeps m_thread alive until its loop has ended, before the QThread member itself is
    // destroyed.
    m_thread.quit();
    m_thread.wait();
}

QUrl ThreadedAnswerServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1/").arg(m_port));
}

// For example, status 404 with body "{}" gives a status line "HTTP/1.1 404 Answer", the JSON
// content type, and "Content-Length: 2", followed by the body. The reason phrase is always
// "Answer".
QByteArray ThreadedAnswerServer::jsonAnswer(int status, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
