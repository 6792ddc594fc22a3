#pragma once

#include "core/helper/connectivity_monitor.h"

#include <QPointer>

// A monitor the test drives: what a check answers, and change reports on demand. install() makes
// every monitor the program creates a fake, and remembers the latest one.
class FakeConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT

public:
    explicit FakeConnectivityMonitor(ConnectionKinds current) : m_current(std::move(current)) {}

    QCoro::Task<ConnectionKinds> checkConnectivity() override;

    void setCurrent(ConnectionKinds kinds) { m_current = std::move(kinds); }
    void setCheckFails(bool fails) { m_checkFails = fails; }
    // Sets the current kinds and reports the change.
    void report(ConnectionKinds kinds);

    // From now on the program's monitors are fakes that start with `initial`.
    static void install(ConnectionKinds initial);
    static void uninstall();
    static FakeConnectivityMonitor* latest() { return s_latest.data(); }

private:
    ConnectionKinds m_current;
    bool m_checkFails = false;
    static inline QPointer<FakeConnectivityMonitor> s_latest;
};
