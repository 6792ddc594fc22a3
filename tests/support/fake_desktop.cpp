/*
 * Stands in for the desktop's ScreenSaver and portal inhibit services on a session-bus connection
 * of its own. The constructor opens a connection with a unique name, hangs this object under
 * /org/freedesktop as a virtual subtree, and claims only the bus names that were asked for. Qt
 * passes each call under that tree to handleMessage, which works under the mutex: it records each
 * Inhibit, keeps the granted holds as strings in m_held and counts releases. The accessors read
 * those same records under the same lock.
 */
#include "support/fake_desktop.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutexLocker>
#include <QVariantMap>

namespace {

const QString kRequestPrefix = QStringLiteral("/org/freedesktop/portal/desktop/request/");

// Each call gives a new name, so two FakeDesktops in one process get separate connections. For
// example, the first is "fakeDesktop1" and the second is "fakeDesktop2".
QString connectionName() {
    static int count = 0;
    return QStringLiteral("fakeDesktop%1").arg(++count);
}

}  // namespace

FakeDesktop::FakeDesktop(int services)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName())),
      m_services(services) {
    // SubPath sends every path below /org/freedesktop here, including the portal request paths
    // that each Inhibit creates later.
    m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), this, QDBusConnection::SubPath);
    // When a service bit is not set, its name stays unclaimed, even though this object still
    // answers calls sent to its paths.
    if (services & ScreenSaver) {
        m_bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    if (services & Portal) {
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
}

FakeDesktop::~FakeDesktop() {
    // The tree is unregistered while m_bus still refers to the named connection.
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop"), QDBusConnection::UnregisterTree);
    const QString name = m_bus.name();
    // m_bus is set to an unconnected handle before disconnectFromBus, so this object keeps no
    // handle on the connection being released.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

QList<FakeDesktop::Inhibition> FakeDesktop::inhibitions() const {
    QMutexLocker lock(&m_mutex);
    return m_inhibitions;
}

int FakeDesktop::held() const {
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_held.size());
}

int FakeDesktop::released() const {
    QMutexLocker lock(&m_mutex);
    return m_released;
}

// Callers get an empty introspection text, with no interface description.
QString FakeDesktop::introspect(const QString&) const {
    return {};
}

// Every message reaching the tree is claimed (true) and answered; anything not matched gets an
// UnknownMethod error that names the call.
bool FakeDesktop::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString path = message.path();
    const QString call = message.interface() + QLatin1Char('.') + message.member();
    const QList<QVariant> args = message.arguments();
    QMutexLocker lock(&m_mutex);
    if ((m_services & ScreenSaver) && path == QStringLiteral("/org/freedesktop/ScreenSaver")) {
        if (call == QStringLiteral("org.freedesktop.ScreenSaver.Inhibit") && args.size() == 2) {
            // ScreenSaver cookies and portal request numbers share m_next. For example, a
            // ScreenSaver Inhibit followed by a portal Inhibit gives cookie 1 and request
            // ".../caller/t2".
            const uint cookie = ++m_next;
            m_inhibitions << Inhibition{ScreenSaver, args[0].toString(), 0, args[1].toString()};
            // The cookie is held as decimal text, so cookies and portal request paths can live in
            // one set.
            m_held.insert(QString::number(cookie));
            connection.send(message.createReply(QVariant(cookie)));
            return true;
        }
        if (call == QStringLiteral("org.freedesktop.ScreenSaver.UnInhibit") && args.size() == 1) {
            // Only a cookie that is still held counts as released. An unknown or repeated
            // UnInhibit still gets an empty success reply and leaves m_released unchanged.
            if (m_held.remove(QString::number(args[0].toUInt()))) {
                ++m_released;
            }
            connection.send(message.createReply());
            return true;
        }
    }
    if ((m_services & Portal) && path == QStringLiteral("/org/freedesktop/portal/desktop") &&
        call == QStringLiteral("org.freedesktop.portal.Inhibit.Inhibit") && args.size() == 3) {
        // The options argument is read as a string-to-variant map; if it has no "reason" key, the
        // recorded reason is empty.
        const auto options = qdbus_cast<QVariantMap>(args[2]);
        m_inhibitions << Inhibition{Portal, args[0].toString(), args[1].toUInt(),
                                    options.value(QStringLiteral("reason")).toString()};
        const QString request = kRequestPrefix + QStringLiteral("caller/t%1").arg(++m_next);
        m_held.insert(request);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        return true;
    }
    if ((m_services & Portal) && path.startsWith(kRequestPrefix) &&
        call == QStringLiteral("org.freedesktop.portal.Request.Close")) {
        // Close is answered on any request path below the prefix. Only a held path counts, and
        // removing it means a second Close counts nothing.
        if (m_held.remove(path)) {
            ++m_released;
        }
        connection.send(message.createReply());
        return true;
    }
    connection.send(message.createErrorReply(QDBusError::UnknownMethod, call));
    return true;
}
