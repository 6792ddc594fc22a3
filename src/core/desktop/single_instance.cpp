/*
 * Lets one copy run per user and forwards later launches to it. claim() uses the D-Bus session bus
 * when connected: it owns the well-known name and exports this object's Activate, Open and
 * ActivateAction slots. Without a bus it holds a lock file in the runtime folder and listens on a
 * local socket. A later copy either calls Activate over the bus or writes an "activate <token>"
 * line and waits for "ok". Either way the first copy emits activationRequested with the launcher's
 * token. The destructor releases the bus name and closes the server; the lock is released when
 * m_lock is destroyed.
 */
#include "core/desktop/single_instance.h"

#include "core/helper/log_categories.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// The freedesktop application interface whose Activate method a later copy calls.
const QString kInterface = QStringLiteral("org.freedesktop.Application");
// A first copy that is still starting gets this long to answer.
constexpr int kHandOverMs = 5000;
// One request line from a later copy: "activate" and its token, if any.
constexpr qint64 kMaxLine = 4096;

// activation-token wins when both keys are set; the result is empty when neither is.
QString tokenFrom(const QVariantMap& platformData) {
    for (const char* key : {"activation-token", "desktop-startup-id"}) {
        const QString token = platformData.value(QLatin1String(key)).toString();
        if (!token.isEmpty()) {
            return token;
        }
    }
    return {};
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("singleInstance"));
}

// Only the owner of the name gives it up; a copy that handed over has already unregistered its
// object in claimOnBus.
SingleInstance::~SingleInstance() {
    if (m_ownsBusName) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(kBusName);
        bus.unregisterObject(kObjectPath);
    }
    if (m_server != nullptr) {
        m_server->close();
    }
}

QString SingleInstance::socketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/orvane.socket");
}

QString SingleInstance::lockPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/orvane.lock");
}

QVariantMap SingleInstance::ownPlatformData() {
    // What the launcher gave this copy to focus its window passes on to the first copy's window.
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty()) {
        data.insert(QStringLiteral("activation-token"), token);
    }
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty()) {
        data.insert(QStringLiteral("desktop-startup-id"), id);
    }
    return data;
}

// m_channel records the path taken, "bus" or "socket". First means this copy goes on, HandedOver
// means a running copy acknowledged the request, Failed means one runs but did not answer.
SingleInstance::Claim SingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        m_channel = QStringLiteral("bus");
        return claimOnBus(bus);
    }
    m_channel = QStringLiteral("socket");
    return claimLocally();
}

SingleInstance::Claim SingleInstance::claimOnBus(QDBusConnection bus) {
    // The object first, so that a copy that finds the name taken can always call it.
    bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    QDBusConnectionInterface* names = bus.interface();
    // DontQueueService gives an immediate refusal for a taken name instead of a queued wait;
    // DontAllowReplacement keeps later copies from taking it over.
    const auto reply = names->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsBusName = true;
        return Claim::First;
    }
    // A valid reply other than ServiceRegistered means another copy holds the name.
    bus.unregisterObject(kObjectPath);
    if (!reply.isValid()) {
        // The bus refused for another reason (a policy); running beats not running.
        qCWarning(lcDesktop).noquote()
            << "Could not own the bus name" << kBusName << ":" << reply.error().message();
        return Claim::First;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kObjectPath, kInterface,
                                                       QStringLiteral("Activate"));
    call << ownPlatformData();
    // Blocks up to kHandOverMs; any reply message means the first copy's slot ran.
    const QDBusMessage answer = bus.call(call, QDBus::Block, kHandOverMs);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        return Claim::HandedOver;
    }
    qCWarning(lcDesktop).noquote()
        << "Orvane is already running but did not answer:" << answer.errorMessage();
    return Claim::Failed;
}

SingleInstance::Claim SingleInstance::claimLocally() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(runtime);
    // Kept in m_lock for the whole run, so the lock stays held until this object is destroyed.
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Held for the whole run: only a dead owner makes it free, never its age.
    m_lock->setStaleLockTime(0);
    // A timeout of 0 returns at once instead of waiting for the holder.
    if (m_lock->tryLock(0)) {
        // A socket left by a copy that crashed.
        QLocalServer::removeServer(socketPath());
        m_server = new QLocalServer(this);
        // UserAccessOption limits connections to the same user.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onLocalConnection);
        // A failed listen still returns First: this copy runs, and later copies end as Failed
        // after their wait.
        if (!m_server->listen(socketPath())) {
            qCWarning(lcDesktop).noquote()
                << "A second Orvane will not find this one:" << m_server->errorString();
        }
        return Claim::First;
    }
    // Any error other than a held lock (for example, no permission to create the file) leaves the
    // question open, so this copy runs anyway.
    if (m_lock->error() != QLockFile::LockFailedError) {
        qCWarning(lcDesktop).noquote() << "Cannot tell whether Orvane already runs: the lock file"
                                       << lockPath() << "cannot be made";
        m_lock.reset();
        return Claim::First;
    }
    m_lock.reset();
    const QString token = tokenFrom(ownPlatformData());
    QElapsedTimer waited;
    waited.start();
    // The first copy may hold the lock before its socket listens.
    while (waited.elapsed() < kHandOverMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500)) {
            // With no token the line is "activate \n", which the first copy trims to the bare
            // "activate".
            socket.write("activate " + token.toUtf8() + '\n');
            if (socket.waitForBytesWritten(1000) && socket.waitForReadyRead(2000) &&
                socket.readLine(kMaxLine).trimmed() == "ok") {
                return Claim::HandedOver;
            }
        }
        QThread::msleep(100);
    }
    qCWarning(lcDesktop).noquote()
        << "Orvane is already running but did not answer on" << socketPath();
    return Claim::Failed;
}

void SingleInstance::onLocalConnection() {
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for more data, but more than kMaxLine bytes with no newline
            // aborts the connection, so the buffer cannot grow without end.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLine) {
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(kMaxLine).trimmed();
            // mid(9) skips "activate " (9 characters); for the bare 8-character "activate" it
            // yields an empty token.
            if (line == "activate" || line.startsWith("activate ")) {
                socket->write("ok\n");
                socket->flush();
                Q_EMIT activationRequested(QString::fromUtf8(line.mid(9)));
            }
            // Any other line gets no reply, so the later copy sees no "ok" and tries again.
            socket->disconnectFromServer();
        });
    }
}

// The bus entry point; Open and ActivateAction ignore their files and action and only forward the
// platform data here.
void SingleInstance::Activate(const QVariantMap& platformData) {
    Q_EMIT activationRequested(tokenFrom(platformData));
}

void SingleInstance::Open(const QStringList&, const QVariantMap& platformData) {
    Activate(platformData);
}

void SingleInstance::ActivateAction(const QString&, const QVariantList&,
                                    const QVariantMap& platformData) {
    Activate(platformData);
}
