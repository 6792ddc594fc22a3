#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QNetworkRequest>

class AbortToken;
class QNetworkAccessManager;

// The one network client for pictures, with a disk cache: a picture fetched once comes from the
// cache afterwards, also in a later run. Every picture goes through fetch().
class ImageCache {
public:
    ImageCache() = delete;

    // No picture the catalogue shows comes near this; a larger answer is broken or hostile.
    static constexpr qint64 kMaxPictureBytes = qint64(10) * 1024 * 1024;

    // What a fetch gave.
    struct Fetched {
        // The token fired (its owner went): nothing of the owner may be touched any more.
        bool abandoned = false;
        // Empty when there is no picture: the fetch failed, stalled past a bound or was too large.
        QByteArray body;
        QString contentType;
    };

    // Fetches a picture, from the cache when it is there, with the same bounds as the service's
    // requests (connect and idle) and a size cap. The request is aborted when `abort` fires or
    // goes away (the widget that wanted the picture is gone); the token is read only at the start.
    static QCoro::Task<Fetched> fetch(QUrl address, const AbortToken* abort);

    static QNetworkAccessManager* manager();
    // A request for a picture: taken from the cache when it is there, and checked against the
    // same certificate authorities as the service's requests (pictures may come from it).
    static QNetworkRequest request(const QUrl& address);

    // Test hook: forgets the cached pictures and the open connections.
    static void resetForTests();
};
