#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// Knocks on a service's port (a bare connection, no request, straight to the host) until it
// accepts: between the pauses of a stream's attempts, a cheap way to learn at once that a
// service that refused connections is back.
class PortKnock : public QObject {
    Q_OBJECT

public:
    explicit PortKnock(QObject* parent = nullptr);

    void start(const QString& host, quint16 port);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    static constexpr int kEveryMs = 50;

Q_SIGNALS:
    // The port accepted a connection (closed again at once); knocking has stopped.
    void opened();

private:
    void knock();

    QTcpSocket* m_socket;
    QTimer m_timer;
    QString m_host;
    quint16 m_port = 0;
};
