/*
 * Builds connectivity monitors: a factory installed by tests wins, otherwise the GIO platform
 * monitor is made; resetForTests, registered with StaticState, clears the factory.
 */
#include "core/helper/connectivity_monitor.h"

#include "core/helper/gio_connectivity_monitor.h"
#include "core/helper/static_state.h"

std::unique_ptr<ConnectivityMonitor> ConnectivityMonitor::create() {
    if (s_factory) {
        return s_factory();
    }
    return std::make_unique<GioConnectivityMonitor>();
}

void ConnectivityMonitor::setFactoryForTests(Factory factory) {
    s_factory = std::move(factory);
}

void ConnectivityMonitor::resetForTests() {
    s_factory = nullptr;
}

[[maybe_unused]] const bool kConnectivityMonitorResetRegistered =
    StaticState::add("ConnectivityMonitor", &ConnectivityMonitor::resetForTests);
