#include "core/shared/widgets/image_cache.h"

#include "core/helper/static_state.h"
#include "core/network/remote/apis/dio_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Owned by the application object; made again if a test made a new one.
QPointer<QNetworkAccessManager> s_manager;

}  // namespace

QNetworkAccessManager* ImageCache::manager() {
    if (!s_manager) {
        s_manager = new QNetworkAccessManager(QCoreApplication::instance());
        auto* cache = new QNetworkDiskCache(s_manager);
        cache->setCacheDirectory(
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("images")));
        cache->setMaximumCacheSize(qint64(100) * 1024 * 1024);
        s_manager->setCache(cache);
    }
    return s_manager;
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

void ImageCache::resetForTests() {
    if (!s_manager) {
        return;
    }
    // Kept rather than deleted: a test may still hold a reply it owns.
    s_manager->clearAccessCache();
    if (QAbstractNetworkCache* cache = s_manager->cache()) {
        cache->clear();
    }
}

[[maybe_unused]] const bool kImageCacheResetRegistered =
    StaticState::add("ImageCache", &ImageCache::resetForTests);
