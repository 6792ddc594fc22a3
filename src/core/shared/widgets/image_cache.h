#pragma once

#include <QNetworkRequest>

class QNetworkAccessManager;

// The one network client for pictures, with a disk cache: a picture fetched once comes from the
// cache afterwards, also in a later run.
class ImageCache {
public:
    ImageCache() = delete;

    static QNetworkAccessManager* manager();
    // A request for a picture: taken from the cache when it is there, and checked against the
    // same certificate authorities as the service's requests (pictures may come from it).
    static QNetworkRequest request(const QUrl& address);

    // Test hook: forgets the cached pictures and the open connections.
    static void resetForTests();
};
