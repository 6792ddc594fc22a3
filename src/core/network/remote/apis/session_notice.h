#pragma once

#include <QObject>

// Tells the application layer that the service has ended the session. The network layer raises
// it; the application layer decides where that leaves the student.
class SessionNotice : public QObject {
    Q_OBJECT

public:
    static SessionNotice& instance();

    // Raised by the interceptor on a 401, after the token is forgotten.
    void raiseExpired();

    // Test hook: disconnects every receiver of the notice.
    static void resetForTests();

Q_SIGNALS:
    // Receivers are called directly, before the refused answer goes on to its caller, so the
    // screens have changed by the time a repository sees the failure.
    void expired();

private:
    SessionNotice() = default;
};
