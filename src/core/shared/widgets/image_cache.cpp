/*
 * Fetches pictures as coroutines through one lazily made network manager with a 100 MiB disk
 * cache. fetch builds its request with request(), which prefers the cache and applies the
 * service's SSL configuration. A ReplyWatch then applies the connect and idle bounds, the size cap
 * and the abort token while the reply is awaited. resetForTests is registered with StaticState
 * during static initialisation; between tests it clears the connections and the cache without
 * dropping the manager.
 */
#include "core/shared/widgets/image_cache.h"

#include "core/helper/abort_token.h"
#include "core/helper/static_state.h"
#include "core/network/remote/apis/dio_helper.h"
#include "core/network/remote/apis/reply_watch.h"

#include <qcoro/qcoronetworkreply.h>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Owned by the application object; made again if a test made a new one.
QPointer<QNetworkAccessManager> s_manager;

struct ReplyDeleter {
    // A reply ends inside its own signal (an abort included); it goes on the next event-loop turn.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

QCoro::Task<ImageCache::Fetched> ImageCache::fetch(QUrl address, const AbortToken* abort) {
    Fetched fetched;
    if (abort != nullptr && abort->isAborted()) {
        fetched.abandoned = true;
        co_return fetched;
    }
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager()->get(request(address)));
    const auto* watch = new ReplyWatch(reply.get(), DioHelper::connectBound(),
                                       DioHelper::idleBound(), kMaxPictureBytes, abort);
    co_await reply.get();
    // Only an abort marks the result abandoned; a reply stopped for a bound or for its size leaves
    // it false, with an empty body.
    fetched.abandoned = watch->ending() == ReplyWatch::Ending::Aborted;
    // A body is read only when the watch let the reply finish and the network reported no error.
    if (watch->ending() == ReplyWatch::Ending::None && reply->error() == QNetworkReply::NoError) {
        fetched.body = reply->readAll();
        fetched.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    }
    co_return fetched;
}

QNetworkAccessManager* ImageCache::manager() {
    // The QPointer turns null when the application object deletes the manager, so a later call
    // builds a fresh one with a new cache.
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
    // With a null configuration the request keeps its default SSL configuration.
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
