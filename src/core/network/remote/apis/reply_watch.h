#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class AbortToken;
class QNetworkReply;

// Bounds one network reply, the service's requests and the pictures alike. Until the connection
// stands (the TLS session is up, or the request went out) the wait is the connect bound; once it
// stands, the idle bound, started again at every sign of life (the request sent, the headers, each
// piece of the body, upload progress), so an answer that keeps arriving is never cut. A body
// larger than the cap, announced or received, is cut off. A fired abort token aborts the reply.
// Whatever ends the reply early aborts it, and ending() says what did.
//
// Made right after the reply, as its child, before the event loop runs again.
class ReplyWatch : public QObject {
    Q_OBJECT

public:
    enum class Ending { None, ConnectTimeout, ReceiveTimeout, TooLarge, Aborted };

    ReplyWatch(QNetworkReply* reply, std::chrono::milliseconds connectBound,
               std::chrono::milliseconds idleBound, qint64 maxBytes,
               const AbortToken* abort = nullptr);

    Ending ending() const { return m_ending; }
    // Whether the connection stood at some point: a failure after it is no connection failure.
    bool connected() const { return m_connected; }

private:
    void end(Ending ending);
    void alive();
    void madeConnection();

    QNetworkReply* m_reply;
    std::chrono::milliseconds m_connectBound;
    std::chrono::milliseconds m_idleBound;
    qint64 m_maxBytes;
    QTimer m_timer;
    Ending m_ending = Ending::None;
    bool m_connected = false;
    bool m_startedConnecting = false;
};
