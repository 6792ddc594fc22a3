/*
 * Lets tests replace the connectivity monitor: install() registers a factory whose every product
 * starts at the given kinds and is recorded in s_latest, so a test can reach the instance the app
 * built and drive it with report().
 */
#include "support/fake_connectivity_monitor.h"

#include <stdexcept>

QCoro::Task<ConnectionKinds> FakeConnectivityMonitor::checkConnectivity() {
    if (m_checkFails) {
        throw std::runtime_error("the monitor cannot be asked");
    }
    co_return m_current;
}

void FakeConnectivityMonitor::report(ConnectionKinds kinds) {
    m_current = kinds;
    Q_EMIT connectivityChanged(kinds);
}

void FakeConnectivityMonitor::install(ConnectionKinds initial) {
    ConnectivityMonitor::setFactoryForTests([initial]() -> std::unique_ptr<ConnectivityMonitor> {
        auto monitor = std::make_unique<FakeConnectivityMonitor>(initial);
        s_latest = monitor.get();
        return monitor;
    });
}

void FakeConnectivityMonitor::uninstall() {
    ConnectivityMonitor::setFactoryForTests({});
}
