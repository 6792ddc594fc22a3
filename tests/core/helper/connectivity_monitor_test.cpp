/*
 * Checks the connectivity helpers: how a list of kinds reduces to one primary kind, how the
 * default route's interface is read from a route table, and how an interface's kind is judged from
 * its name and the entries under a sys-like folder. Data-driven slots pair each `_data` table with
 * a body that fetches its columns by name. The last two slots run the real platform monitor. They
 * also show that `ConnectivityMonitor::create()` returns the installed fake until `uninstall()` is
 * called.
 */
#include "core/helper/gio_connectivity_monitor.h"
#include "support/await_task.h"
#include "support/fake_connectivity_monitor.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class ConnectivityMonitorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstKindCounts_data() {
        QTest::addColumn<ConnectionKinds>("kinds");
        QTest::addColumn<ConnectionKind>("primary");
        // An empty list is not an error; it reduces to None, the same as an explicit None.
        QTest::newRow("empty means none") << ConnectionKinds{} << ConnectionKind::None;
        QTest::newRow("none") << ConnectionKinds{ConnectionKind::None} << ConnectionKind::None;
        QTest::newRow("wireless first")
            << ConnectionKinds{ConnectionKind::Wireless, ConnectionKind::None}
            << ConnectionKind::Wireless;
        // The first listed kind wins even when a later one is Wired, so the order of the list
        // decides, not a ranking of kinds.
        QTest::newRow("vpn then wired")
            << ConnectionKinds{ConnectionKind::Vpn, ConnectionKind::Wired} << ConnectionKind::Vpn;
    }
    void firstKindCounts() {
        QFETCH(ConnectionKinds, kinds);
        QFETCH(ConnectionKind, primary);
        QCOMPARE(primaryConnectionKind(kinds), primary);
    }

    void findsTheDefaultRoutesInterface_data() {
        QTest::addColumn<QByteArray>("routes");
        QTest::addColumn<QString>("interface");
        // The header row has the column names; every case but the last starts with it, so the
        // parser must skip it rather than read it as a route.
        const QByteArray header =
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        QTest::newRow("default via wlan0")
            << header +
                   "wlan0\t0000A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
                   "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
            << "wlan0";
        // A table with routes but none taken as default gives an empty name, not an error; the
        // header alone and empty input give the same.
        QTest::newRow("no default route")
            << header + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
            << "";
        QTest::newRow("header only") << header << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void findsTheDefaultRoutesInterface() {
        QFETCH(QByteArray, routes);
        QFETCH(QString, interface);
        QCOMPARE(GioConnectivityMonitor::defaultRouteInterface(routes), interface);
    }

    void judgesTheKindFromTheInterface_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<ConnectionKind>("kind");
        QTest::newRow("wireless") << "wlp2s0" << QStringList{"device", "wireless"}
                                  << ConnectionKind::Wireless;
        QTest::newRow("wired") << "enp3s0" << QStringList{"device"} << ConnectionKind::Wired;
        // The `wg0` and `veth1` rows both have no entries yet expect different kinds, and `wwan0`
        // has the same entries as `enp3s0`, so the name counts as well as the entries.
        QTest::newRow("vpn") << "wg0" << QStringList{} << ConnectionKind::Vpn;
        QTest::newRow("mobile") << "wwan0" << QStringList{"device"} << ConnectionKind::Mobile;
        QTest::newRow("virtual") << "veth1" << QStringList{} << ConnectionKind::Other;
    }
    void judgesTheKindFromTheInterface() {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QFETCH(ConnectionKind, kind);
        // Builds a throwaway tree that stands in for the system folder, with one folder per
        // interface and an empty folder per entry; `kindOfInterface` takes the root path, so no
        // real interface is read.
        QTemporaryDir sys;
        QDir(sys.path()).mkpath(name);
        for (const QString& entry : entries) {
            QDir(sys.path()).mkpath(name + QLatin1Char('/') + entry);
        }
        QCOMPARE(GioConnectivityMonitor::kindOfInterface(sys.path(), name), kind);
    }

    // The platform monitor answers on this machine, whatever its network.
    void platformMonitorAnswers() {
        GioConnectivityMonitor monitor;
        // Runs against whatever network the machine has, so only the count of kinds is checked,
        // never which kind.
        const ConnectionKinds kinds = awaitTask(monitor.checkConnectivity());
        QCOMPARE(kinds.size(), 1);
    }

    void factoryGivesTheFakeInTests() {
        // The fake must be installed before `create()`, which then hands back that fake;
        // `latest()` is compared to make sure it is the very instance the factory made.
        FakeConnectivityMonitor::install({ConnectionKind::None});
        auto monitor = ConnectivityMonitor::create();
        QCOMPARE(FakeConnectivityMonitor::latest(), monitor.get());
        QCOMPARE(awaitTask(monitor->checkConnectivity()), ConnectionKinds{ConnectionKind::None});
        // Uninstalling before the second `create()` is what makes the factory fall back to the
        // platform monitor.
        FakeConnectivityMonitor::uninstall();
        auto platform = ConnectivityMonitor::create();
        QVERIFY(qobject_cast<GioConnectivityMonitor*>(platform.get()) != nullptr);
    }
};

QTEST_GUILESS_MAIN(ConnectivityMonitorTest)
#include "connectivity_monitor_test.moc"
