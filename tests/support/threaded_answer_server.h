#pragma once

#include <QByteArray>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <memory>

class AnswerWorker;

// Gives every request one fixed HTTP answer over TLS (the build's trusted certificate for
// 127.0.0.1) from a thread of its own, so that the work of sending a large or slow answer does not
// count against the client's event loop, as it would with the in-process fake service.
class ThreadedAnswerServer {
public:
    // `answer` is the whole HTTP response: status line, headers and body. With a pause, the bytes
    // after the headers go out one at a time, that long apart.
    explicit ThreadedAnswerServer(
        QByteArray answer, std::chrono::milliseconds bytePause = std::chrono::milliseconds(0));
    ~ThreadedAnswerServer();
    ThreadedAnswerServer(const ThreadedAnswerServer&) = delete;
    ThreadedAnswerServer& operator=(const ThreadedAnswerServer&) = delete;

    // https://127.0.0.1:<port>/api/v1/
    QUrl baseUrl() const;
    // An HTTP response with that status, a JSON content type and `body`.
    static QByteArray jsonAnswer(int status, const QByteArray& body);

private:
    QThread m_thread;
    AnswerWorker* m_worker = nullptr;  // lives in m_thread, deleted when it finishes
    quint16 m_port = 0;
};
