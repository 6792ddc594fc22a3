#pragma once

#include "core/helper/connectivity_monitor.h"

#include <QString>

// The platform monitor: GIO's default GNetworkMonitor, which notices routes coming and going
// without NetworkManager. GIO tells only whether a network is reachable; the kind is read from
// the interface that carries the default route.
class GioConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT

public:
    GioConnectivityMonitor();
    ~GioConnectivityMonitor() override;

    QCoro::Task<ConnectionKinds> checkConnectivity() override;

    // The kind of the interface named `interface`, judged from its /sys/class/net entry.
    static ConnectionKind kindOfInterface(const QString& sysClassNet, const QString& interface);
    // The interface of the IPv4 default route in a /proc/net/route text, or empty.
    static QString defaultRouteInterface(const QByteArray& procNetRoute);

private:
    ConnectionKinds currentKinds() const;
    static void onNetworkChanged(void* monitor, int available, void* self);

    void* m_monitor = nullptr;  // GNetworkMonitor*, owned by GIO
    unsigned long m_handler = 0;
};
