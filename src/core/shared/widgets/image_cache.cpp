#include "core/shared/widgets/image_cache.h"

#include "core/network/remote/apis/dio_helper.h"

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

QNetworkRequest ImageCache::request(const QUrl& address) {
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    const QSslConfiguration ssl = DioHelper::sslConfiguration();
    if (!ssl.isNull()) {
        request.setSslConfiguration(ssl);
    }
    return request;
}
