#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// Knocks on a service's port (a bare connection, no request, straight to the host) until it
// accepts: between the pauses of a stream's attempts, a cheap way to learn at once that a
// service that refused connections is back. One knock at a time: the next follows a refusal
// after a short gap (longer once the service has been away a while), so a far host is knocked on
// at the pace of its own answers.
class PortKnock : public QObject {
    Q_OBJECT

public:
    explicit PortKnock(QObject* parent = nullptr);

    void start(const QString& host, quint16 port);
    void stop();
    bool isActive() const { return m_active; }

    // The gap between a refusal and the next knock, for the first kQuickForMs of knocking, then.
    static constexpr int kQuickGapMs = 20;
    static constexpr int kQuickForMs = 5000;
    static constexpr int kSlowGapMs = 100;
    // A knock still unanswered after this long is given up and made again.
    static constexpr int kAttemptMs = 3000;

Q_SIGNALS:
    // The port accepted a connection (closed again at once); knocking has stopped.
    void opened();

private:
    void knock();

    QTcpSocket* m_socket;
    QTimer m_timer;
    QElapsedTimer m_since;
    QString m_host;
    quint16 m_port = 0;
    bool m_active = false;
};
