#pragma once

#include <QByteArray>

// A list answer that keeps going until it is at least `bytes` long: the large answer of the
// network tests.
inline QByteArray longList(qsizetype bytes) {
    const QByteArray item =
        "{\"id\":1,\"name\":\"Mathematics\",\"image\":\"https://127.0.0.1/x.png\"},";
    QByteArray body;
    body.reserve(bytes + 64);
    body += "{\"data\":[";
    while (body.size() < bytes) {
        body += item;
    }
    body += "{\"id\":2}]}";
    return body;
}
