#pragma once

#include <QObject>

// Tells whoever waits for the service that it can be reached again: raised by the HTTP client
// each time the service itself answers a request with a 2xx status.
class ServiceContact : public QObject {
    Q_OBJECT

public:
    static ServiceContact& instance();

    void raiseAnswered();

    // Test hook: disconnects every receiver.
    static void resetForTests();

Q_SIGNALS:
    void answered();

private:
    ServiceContact() = default;
};
