#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <chrono>
#include <optional>

// What a route does in place of its real behaviour, for tests. A reply without a status runs the
// route's real behaviour, after the delay.
struct ScriptedReply {
    std::optional<int> status;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    std::chrono::milliseconds delay{0};
    // Closes the connection without answering (after the delay).
    bool dropConnection = false;
    // With a status: sends the status line, the headers (announcing the whole body) and only this
    // many bytes of the body, then closes the connection.
    std::optional<qsizetype> closeAfterBodyBytes;
    // With a status: sends the body one byte at a time, this long apart.
    std::chrono::milliseconds bytePause{0};
};
