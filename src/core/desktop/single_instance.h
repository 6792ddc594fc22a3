#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

class QLocalServer;
class QLockFile;

// One Orvane at a time: two copies would share one settings file and one keychain entry and undo
// each other's writes. The first copy owns the session bus name app.orvane.Orvane and answers
// org.freedesktop.Application.Activate on it; without a session bus it holds a lock file and a
// local socket in the runtime folder instead. A later copy asks the first to show its window and
// ends. Nothing is left behind by a copy that crashed: the bus name goes with its connection, and a
// lock file whose process is gone counts as free.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Claim {
        First,       // this copy runs
        HandedOver,  // another copy runs and was asked to show itself: end with status 0
        Failed,      // another copy runs but did not answer
    };

    static inline const QString kBusName = QStringLiteral("app.orvane.Orvane");
    static inline const QString kObjectPath = QStringLiteral("/app/orvane/Orvane");

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    // How the first copy was reached: "bus" or "socket"; empty before claim().
    QString channel() const { return m_channel; }

    // The local socket and lock file, in the runtime folder.
    static QString socketPath();
    static QString lockPath();

public Q_SLOTS:
    // org.freedesktop.Application, as a later copy or the desktop calls it.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter,
                                     const QVariantMap& platformData);

Q_SIGNALS:
    // Show and raise the window; `activationToken` lets a Wayland compositor move focus to it.
    void activationRequested(const QString& activationToken);

private:
    Claim claimOnBus(QDBusConnection bus);
    Claim claimLocally();
    void onLocalConnection();
    static QVariantMap ownPlatformData();

    QString m_channel;
    bool m_ownsBusName = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
