#include "core/desktop/session_bus_address.h"

#include <QDir>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

// Which session bus address the program settles on before it touches D-Bus.
class SessionBusAddressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chosenAddress() {
        QTemporaryDir withoutBus;
        // A runtime folder whose name needs escaping in an address, with the user's bus in it.
        QTemporaryDir withBus(QDir::tempPath() + QStringLiteral("/run user,=%-XXXXXX"));
        QLocalServer bus;
        QVERIFY(bus.listen(withBus.filePath(QStringLiteral("bus"))));
        const QByteArray busFolder = withBus.path().toUtf8();

        // Set by the desktop: left alone.
        QCOMPARE(SessionBusAddress::chosen("unix:path=/run/user/1000/bus", busFolder),
                 QByteArray());
        // None anywhere: one that starts nothing.
        QCOMPARE(SessionBusAddress::chosen({}, {}), QByteArray(SessionBusAddress::kDisabled));
        QCOMPARE(SessionBusAddress::chosen({}, withoutBus.path().toUtf8()),
                 QByteArray(SessionBusAddress::kDisabled));
        // A file named "bus" that is no socket is no bus.
        QFile plain(withoutBus.filePath(QStringLiteral("bus")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(SessionBusAddress::chosen({}, withoutBus.path().toUtf8()),
                 QByteArray(SessionBusAddress::kDisabled));
        // The user's bus in the runtime folder, escaped as D-Bus addresses are.
        QByteArray escaped = busFolder;
        escaped.replace("%", "%25").replace(" ", "%20").replace(",", "%2c").replace("=", "%3d");
        QCOMPARE(SessionBusAddress::chosen({}, busFolder), "unix:path=" + escaped + "/bus");
    }

    void settleSetsOnlyAMissingAddress() {
        qputenv("XDG_RUNTIME_DIR", QByteArray());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        SessionBusAddress::settle();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray(SessionBusAddress::kDisabled));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/elsewhere");
        SessionBusAddress::settle();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/elsewhere"));
    }
};

QTEST_GUILESS_MAIN(SessionBusAddressTest)
#include "session_bus_address_test.moc"
