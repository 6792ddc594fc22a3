#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

// A small HTTP proxy on 127.0.0.1 at a random port that serves CONNECT only, as a school's proxy
// does for HTTPS: it opens the tunnel, relays the encrypted bytes both ways and never sees inside
// them. It logs each tunnel's target ("host:port") and counts the bytes sent up.
class ConnectProxy : public QObject {
    Q_OBJECT

public:
    ConnectProxy();

    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>, as the proxy variables name it.
    QByteArray address() const;
    QStringList targets() const { return m_targets; }
    // Takes tunnels for `name` to `address`, as the proxy's own name service would.
    void addHost(const QString& name, const QString& address) { m_hosts.insert(name, address); }
    qint64 bytesUp() const { return m_bytesUp; }

private:
    void onConnection();

    QTcpServer m_server;
    QStringList m_targets;
    QHash<QString, QString> m_hosts;
    qint64 m_bytesUp = 0;
};
