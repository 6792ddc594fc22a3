#pragma once

#include <QList>

// A kind of network connection the machine has, as the connectivity monitor reports it.
enum class ConnectionKind { None, Wired, Wireless, Mobile, Vpn, Other };

using ConnectionKinds = QList<ConnectionKind>;

// Only the first kind of a report counts; an empty report means no connection.
inline ConnectionKind primaryConnectionKind(const ConnectionKinds& kinds) {
    return kinds.isEmpty() ? ConnectionKind::None : kinds.first();
}
