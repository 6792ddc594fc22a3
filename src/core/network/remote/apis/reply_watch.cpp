#include "core/network/remote/apis/reply_watch.h"

#include "core/helper/abort_token.h"

#include <QNetworkReply>

ReplyWatch::ReplyWatch(QNetworkReply* reply, std::chrono::milliseconds connectBound,
                       std::chrono::milliseconds idleBound, qint64 maxBytes,
                       const AbortToken* abort)
    : QObject(reply),
      m_reply(reply),
      m_connectBound(connectBound),
      m_idleBound(idleBound),
      m_maxBytes(maxBytes) {
    // Our own timer, not Qt's transfer timeout, which neither tells connecting from waiting for
    // an answer nor gives the two their own bound.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A request that goes out on a connection kept alive from an earlier one never starts
        // connecting, and Qt then reports neither the TLS session nor, for a POST without a
        // body, the request going out: it is connected from the start.
        end(m_connected || !m_startedConnecting ? Ending::ReceiveTimeout : Ending::ConnectTimeout);
    });
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        m_startedConnecting = true;
        m_timer.start(m_connectBound);
    });
    // Qt does not report requestSent for a POST without a body, so the TLS session is the mark
    // that holds for every request.
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::madeConnection);
    connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::madeConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::alive);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::alive);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        alive();
        if (received > m_maxBytes || total > m_maxBytes) {
            end(Ending::TooLarge);
        }
    });
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    m_timer.start(m_connectBound);
    if (abort != nullptr) {
        connect(abort, &AbortToken::aborted, this, [this] { end(Ending::Aborted); });
        if (abort->isAborted()) {
            end(Ending::Aborted);
        }
    }
}

void ReplyWatch::end(Ending ending) {
    if (m_ending != Ending::None || m_reply->isFinished()) {
        return;
    }
    m_ending = ending;
    m_timer.stop();
    m_reply->abort();
}

void ReplyWatch::alive() {
    if (m_reply->isFinished()) {
        return;
    }
    m_timer.start(m_connected || !m_startedConnecting ? m_idleBound : m_connectBound);
}

void ReplyWatch::madeConnection() {
    m_connected = true;
    alive();
}
