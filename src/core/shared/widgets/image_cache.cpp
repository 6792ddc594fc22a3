#include "core/shared/widgets/image_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QStandardPaths>

QNetworkAccessManager* ImageCache::manager() {
    // Owned by the application object; made again if a test made a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("images")));
        cache->setMaximumCacheSize(qint64(100) * 1024 * 1024);
        manager->setCache(cache);
    }
    return manager;
}
