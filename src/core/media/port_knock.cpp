/*
 * Drives one socket through repeated connection attempts. knock() aborts any earlier attempt,
 * starts a timer and connects. A refusal aborts the socket and restarts the timer with a short
 * gap. A connection stops everything and emits opened.
 */
#include "core/media/port_knock.h"

#include <QNetworkProxy>
#include <QTcpSocket>

PortKnock::PortKnock(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    // Only a service that refused a direct connection is knocked on: the knock goes direct too.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PortKnock::knock);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // Stops before emitting, so a handler that calls start again, even for the same host and
        // port, finds knocking inactive and begins anew.
        stop();
        Q_EMIT opened();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        // Errors that arrive while inactive are ignored, so knocking stays stopped.
        if (!m_active) {
            return;
        }
        m_socket->abort();
        // A refusal 1200 ms after start waits 20 ms; one 6000 ms after start waits 100 ms.
        m_timer.start(m_since.elapsed() < kQuickForMs ? kQuickGapMs : kSlowGapMs);
    });
}

void PortKnock::start(const QString& host, quint16 port) {
    // Repeating start for the same target keeps the running clock, so the quick gaps are not
    // renewed.
    if (m_active && host == m_host && port == m_port) {
        return;
    }
    m_host = host;
    m_port = port;
    m_active = true;
    m_since.start();
    knock();
}

void PortKnock::stop() {
    m_active = false;
    m_timer.stop();
    m_socket->abort();
}

void PortKnock::knock() {
    m_socket->abort();
    // If neither a connection nor an error arrives within kAttemptMs, the timer calls knock again,
    // which abandons this attempt.
    m_timer.start(kAttemptMs);
    m_socket->connectToHost(m_host, m_port);
}
