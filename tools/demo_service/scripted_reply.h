#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtGlobal>
#include <chrono>
#include <optional>

// What a route does in place of its real behaviour, for tests and for faulting the running demo.
// A reply without a status runs the route's real behaviour (the files under /storage/ included,
// byte ranges honoured), after the delay; the faults on the wire below then apply to that real
// reply as they would to a scripted one.
struct ScriptedReply {
    std::optional<int> status;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    std::chrono::milliseconds delay{0};
    // Closes the connection without answering (after the delay).
    bool dropConnection = false;
    // Takes the request and never answers; the connection stays open.
    bool neverAnswer = false;
    // Sends the status line and the headers (announcing the whole body), then no body bytes; the
    // connection stays open.
    bool stallAfterHeaders = false;
    // Sends the status line, the headers (announcing the whole body) and only this many bytes of
    // the body, then closes the connection.
    std::optional<qsizetype> closeAfterBodyBytes;
    // Sends the body one byte at a time, this long apart.
    std::chrono::milliseconds bytePause{0};
    // Sends the body at about this many bytes a second, in about ten pieces a second; 0 is as fast
    // as the connection goes. With closeAfterBodyBytes the cut comes once that many are out.
    qint64 bytesPerSecond = 0;

    // Whether the answer is written on the wire by hand rather than through the HTTP server.
    bool shapesTheWire() const {
        return stallAfterHeaders || closeAfterBodyBytes || bytePause.count() > 0 ||
               bytesPerSecond > 0;
    }
};
