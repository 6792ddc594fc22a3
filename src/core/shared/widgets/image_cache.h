#pragma once

class QNetworkAccessManager;

// The one network client for pictures, with a disk cache: a picture fetched once comes from the
// cache afterwards, also in a later run.
class ImageCache {
public:
    ImageCache() = delete;

    static QNetworkAccessManager* manager();
};
