#include "core/media/port_knock.h"

#include <QNetworkProxy>
#include <QTcpSocket>

PortKnock::PortKnock(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    // Only a service that refused a direct connection is knocked on: the knock goes direct too.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_timer.setInterval(kEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &PortKnock::knock);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        stop();
        Q_EMIT opened();
    });
    // A refusal simply waits for the next knock.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { m_socket->abort(); });
}

void PortKnock::start(const QString& host, quint16 port) {
    m_host = host;
    m_port = port;
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

void PortKnock::stop() {
    m_timer.stop();
    m_socket->abort();
}

void PortKnock::knock() {
    // One still under way when the next is due has had its time.
    m_socket->abort();
    m_socket->connectToHost(m_host, m_port);
}
