#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

// The desktop's display-awake services, as a test registers them on the private session bus:
// the freedesktop ScreenSaver (Inhibit / UnInhibit) and the desktop portal's Inhibit (whose
// holds are given back by closing the returned request). Each is on the bus only when asked for;
// every call is recorded. Replies are sent from Qt's D-Bus thread, so the records are locked.
class FakeDesktop : public QDBusVirtualObject {
    Q_OBJECT

public:
    enum Service { ScreenSaver = 1, Portal = 2 };

    struct Inhibition {
        Service service;
        QString applicationOrWindow;
        uint flags = 0;  // the portal's only
        QString reason;
    };

    // `services`: an OR of Service values; 0 registers nothing but still listens.
    explicit FakeDesktop(int services);
    ~FakeDesktop() override;

    // Every Inhibit call so far, in order.
    QList<Inhibition> inhibitions() const;
    // How many holds are granted and not given back now.
    int held() const;
    int released() const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection m_bus;
    int m_services;
    mutable QMutex m_mutex;
    QList<Inhibition> m_inhibitions;
    QSet<QString> m_held;
    int m_released = 0;
    uint m_next = 0;
};
