/*
 * Keeps decoded card pictures by address and loads each one the first time it is painted. paint
 * stores an entry that is not done and starts the fetch coroutine, then returns false on every
 * call until keep stores the result. keep marks the entry done and emits pictureReady so a view
 * can paint again. A failed or empty load is also kept as a done entry, so that address is never
 * fetched again. Each fetch is handed the cache's abort token, and a fetch that is abandoned
 * stores nothing.
 */
#include "features/home/presentation/widgets/card_picture_cache.h"

#include "core/helper/log_categories.h"
#include "core/shared/widgets/image_cache.h"

#include <QDebug>
#include <QPainter>

CardPictureCache::CardPictureCache(QObject* parent) : QObject(parent) {}

CardPictureCache::~CardPictureCache() = default;

bool CardPictureCache::isLoaded(const QString& address) const {
    const auto found = m_pictures.constFind(address);
    // A done entry whose body did not decode counts as not loaded.
    return found != m_pictures.constEnd() && found->done && (!found->raster.isNull() || found->svg);
}

bool CardPictureCache::paint(QPainter& painter, const QString& address, const QRectF& box) {
    if (address.isEmpty()) {
        // An absent picture loads nothing.
        return false;
    }
    const auto found = m_pictures.constFind(address);
    if (found == m_pictures.constEnd()) {
        // The placeholder goes in first, so paints made while the fetch runs find it and do not
        // start a second fetch.
        m_pictures.insert(address, Picture{});
        fetch(this, address);
        return false;
    }
    if (!found->done) {
        return false;
    }
    QSizeF natural;
    if (found->svg) {
        natural = found->svg->viewBoxF().size();
    } else if (!found->raster.isNull()) {
        natural = found->raster.size();
    }
    // An empty size means the load failed or the drawing's view box is empty, and then nothing is
    // drawn.
    if (natural.isEmpty()) {
        return false;
    }
    // The picture's height fills the box; its width follows, centred and cut at the sides.
    const QSizeF fitted(natural.width() * box.height() / natural.height(), box.height());
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(box.center());
    if (found->svg) {
        found->svg->render(&painter, target);
    } else {
        painter.drawImage(target, found->raster);
    }
    return true;
}

// The cache is passed as a QPointer and the address by value because the coroutine outlives the
// call to paint. After the await, the cache is checked again before anything is stored.
QCoro::Task<> CardPictureCache::fetch(QPointer<CardPictureCache> cache, QString address) {
    const QUrl url(address);
    const AbortToken* abort = &cache->m_fetchAbort;
    const ImageCache::Fetched fetched = co_await ImageCache::fetch(url, abort);
    if (fetched.abandoned || !cache) {
        co_return;
    }
    cache->keep(address, fetched.body, fetched.contentType);
}

void CardPictureCache::keep(const QString& address, const QByteArray& body,
                            const QString& contentType) {
    Picture picture;
    picture.done = true;
    if (!body.isEmpty()) {
        // Drawings stay vectors, so they are sharp at any card size.
        const bool drawing = contentType.contains(QLatin1String("svg")) ||
                             address.endsWith(QLatin1String(".svg")) ||
                             body.left(1024).contains("<svg");
        if (drawing) {
            auto svg = std::make_shared<QSvgRenderer>(body);
            // A drawing that does not parse keeps neither form, and is logged below.
            if (svg->isValid()) {
                picture.svg = std::move(svg);
            }
        } else {
            picture.raster.loadFromData(body);
        }
    }
    if (picture.raster.isNull() && !picture.svg) {
        qCInfo(lcNetwork) << "Course picture not shown:" << address;
    }
    m_pictures.insert(address, picture);
    Q_EMIT pictureReady(address);
}
