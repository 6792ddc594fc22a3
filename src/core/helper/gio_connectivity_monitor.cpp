// GIO first: its headers use `signals` as a name, which Qt defines as a macro.
#include <gio/gio.h>

#include "core/helper/gio_connectivity_monitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// With no default monitor, m_monitor stays null and no handler is connected: checkConnectivity
// then throws and no change signal is ever emitted.
GioConnectivityMonitor::GioConnectivityMonitor() {
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    if (monitor == nullptr) {
        return;
    }
    m_monitor = g_object_ref(monitor);
    m_handler = g_signal_connect(monitor, "network-changed",
                                 G_CALLBACK(&GioConnectivityMonitor::onNetworkChanged), this);
}

GioConnectivityMonitor::~GioConnectivityMonitor() {
    if (m_monitor != nullptr) {
        // Disconnecting before dropping the reference means GIO can never call onNetworkChanged
        // with this after destruction.
        g_signal_handler_disconnect(m_monitor, m_handler);
        g_object_unref(m_monitor);
    }
}

void GioConnectivityMonitor::onNetworkChanged(void*, int, void* self) {
    auto* me = static_cast<GioConnectivityMonitor*>(self);
    // The availability argument is ignored; the kinds are worked out again, so the signal carries
    // what currentKinds sees at that moment.
    Q_EMIT me->connectivityChanged(me->currentKinds());
}

QCoro::Task<ConnectionKinds> GioConnectivityMonitor::checkConnectivity() {
    if (m_monitor == nullptr) {
        throw std::runtime_error("no network monitor is available");
    }
    co_return currentKinds();
}

ConnectionKinds GioConnectivityMonitor::currentKinds() const {
    // Reached only with a non-null m_monitor: checkConnectivity tests it, and the callback is
    // connected only when one exists.
    if (!g_network_monitor_get_network_available(G_NETWORK_MONITOR(m_monitor))) {
        return {ConnectionKind::None};
    }
    QFile routes(QStringLiteral("/proc/net/route"));
    const QString interface =
        routes.open(QIODevice::ReadOnly) ? defaultRouteInterface(routes.readAll()) : QString();
    // A reachable network with no readable route file or no default route has an unknown kind, so
    // Other.
    if (interface.isEmpty()) {
        return {ConnectionKind::Other};
    }
    return {kindOfInterface(QStringLiteral("/sys/class/net"), interface)};
}

QString GioConnectivityMonitor::defaultRouteInterface(const QByteArray& procNetRoute) {
    // Columns: Iface Destination Gateway Flags ...; the default route has destination 00000000.
    const QList<QByteArray> lines = procNetRoute.split('\n');
    // Starts at 1 to skip the header line. simplified() turns tabs into single spaces, so
    // "eth0\t00000000\t0102A8C0" splits into "eth0", "00000000", … and gives "eth0". A trailing
    // empty line has one column and is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() > 1 && columns[1] == "00000000") {
            return QString::fromLatin1(columns[0]);
        }
    }
    return {};
}

ConnectionKind GioConnectivityMonitor::kindOfInterface(const QString& sysClassNet,
                                                       const QString& interface) {
    const QDir entry(sysClassNet + QLatin1Char('/') + interface);
    if (entry.exists(QStringLiteral("wireless")) || entry.exists(QStringLiteral("phy80211"))) {
        return ConnectionKind::Wireless;
    }
    static const QStringList vpnPrefixes = {QStringLiteral("tun"), QStringLiteral("tap"),
                                            QStringLiteral("wg"), QStringLiteral("ppp")};
    for (const QString& prefix : vpnPrefixes) {
        if (interface.startsWith(prefix)) {
            return ConnectionKind::Vpn;
        }
    }
    static const QStringList mobilePrefixes = {QStringLiteral("wwan"), QStringLiteral("rmnet")};
    for (const QString& prefix : mobilePrefixes) {
        if (interface.startsWith(prefix)) {
            return ConnectionKind::Mobile;
        }
    }
    // The device entry is tested last, so an interface such as wwan0 or tun0 keeps its prefix kind
    // even if it has one.
    if (entry.exists(QStringLiteral("device"))) {
        return ConnectionKind::Wired;
    }
    return ConnectionKind::Other;
}
