#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QUrl>

// The client's static services as start-up sets them, in Arabic, signed in with the given token,
// talking to the service at baseUrl over a wired connection.
class SignedInClient {
public:
    static QCoro::Task<> prepare(QUrl baseUrl, QString token);
};
