#pragma once

#include "core/helper/connection_kind.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <functional>
#include <memory>

// Watches the machine's network connection. Screens make their own through create(); tests swap
// the platform monitor for a fake with setFactoryForTests().
class ConnectivityMonitor : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<ConnectivityMonitor>()>;

    ~ConnectivityMonitor() override = default;

    // The connection kinds right now. Throws std::runtime_error when the monitor cannot be asked.
    virtual QCoro::Task<ConnectionKinds> checkConnectivity() = 0;

    static std::unique_ptr<ConnectivityMonitor> create();
    static void setFactoryForTests(Factory factory);
    // Test hook: the platform monitor again.
    static void resetForTests();

Q_SIGNALS:
    // Delivered whenever the connection changes, with the kinds the machine has then.
    void connectivityChanged(const ConnectionKinds& kinds);

protected:
    ConnectivityMonitor() = default;

private:
    static inline Factory s_factory;
};
