/*
 * Each accepted client gets an upstream socket parented to it, so both go when the client is
 * deleted after disconnecting. Until the upstream connects, the client's bytes gather in a shared
 * head buffer until the blank line ending the request head. A CONNECT line then opens the
 * upstream, after which bytes are relayed raw both ways.
 */
#include "support/connect_proxy.h"

#include <QTcpSocket>
#include <memory>

namespace {
// A client that sends more than 8192 bytes without a blank line is aborted.
constexpr qsizetype kMaxHead = 8192;
}

ConnectProxy::ConnectProxy() {
    connect(&m_server, &QTcpServer::newConnection, this, &ConnectProxy::onConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

QByteArray ConnectProxy::address() const {
    return "http://127.0.0.1:" + QByteArray::number(port());
}

void ConnectProxy::onConnection() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client);
        auto head = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // The upstream closing ends the client too, so a tunnel never stays half open.
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // An error before the tunnel is up, such as a refused connection, answers 502 and closes
        // the client.
        connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream] {
            if (upstream->state() != QAbstractSocket::ConnectedState) {
                client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
                client->disconnectFromHost();
            }
        });
        connect(upstream, &QTcpSocket::connected, client, [client, upstream] {
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            // Relaying down starts only once the 200 line has been written, so it always precedes
            // tunnel bytes.
            connect(upstream, &QTcpSocket::readyRead, client,
                    [client, upstream] { client->write(upstream->readAll()); });
        });
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, head] {
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                const QByteArray bytes = client->readAll();
                m_bytesUp += bytes.size();
                upstream->write(bytes);
                return;
            }
            if (upstream->state() != QAbstractSocket::UnconnectedState) {
                return;  // bytes before the tunnel is up wait in the socket
            }
            head->append(client->readAll());
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0) {
                if (head->size() > kMaxHead) {
                    client->abort();
                }
                return;
            }
            // Example: "CONNECT api.test:443 HTTP/1.1" splits into three words; the target
            // api.test:443 gives host api.test and port 443, and the host is replaced by whatever
            // addHost() mapped it to.
            const QList<QByteArray> words = head->left(head->indexOf("\r\n")).split(' ');
            if (words.size() != 3 || words[0] != "CONNECT") {
                client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            const QByteArray target = words[1];
            const qsizetype colon = target.lastIndexOf(':');
            m_targets << QString::fromLatin1(target);
            const QString host = QString::fromLatin1(target.left(colon));
            upstream->connectToHost(m_hosts.value(host, host), target.mid(colon + 1).toUShort());
        });
    }
}
