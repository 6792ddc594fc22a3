#include "features/home/presentation/widgets/card_picture_cache.h"

#include "core/helper/log_categories.h"
#include "core/shared/widgets/image_cache.h"

#include <qcoro/qcoronetworkreply.h>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>

CardPictureCache::CardPictureCache(QObject* parent) : QObject(parent) {}

CardPictureCache::~CardPictureCache() = default;

bool CardPictureCache::isLoaded(const QString& address) const {
    const auto found = m_pictures.constFind(address);
    return found != m_pictures.constEnd() && found->done && (!found->raster.isNull() || found->svg);
}

bool CardPictureCache::paint(QPainter& painter, const QString& address, const QRectF& box) {
    if (address.isEmpty()) {
        // An absent picture loads nothing.
        return false;
    }
    const auto found = m_pictures.constFind(address);
    if (found == m_pictures.constEnd()) {
        m_pictures.insert(address, Picture{});
        fetch(address);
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

QCoro::Task<> CardPictureCache::fetch(QString address) {
    QPointer<CardPictureCache> self(this);
    std::unique_ptr<QNetworkReply> reply(
        ImageCache::manager()->get(ImageCache::request(QUrl(address))));
    co_await qCoro(reply.get()).waitForFinished();
    if (!self) {
        co_return;
    }
    Picture picture;
    picture.done = true;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray body = reply->readAll();
        // Drawings stay vectors, so they are sharp at any card size.
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        const bool drawing = type.contains(QLatin1String("svg")) ||
                             address.endsWith(QLatin1String(".svg")) ||
                             body.left(1024).contains("<svg");
        if (drawing) {
            auto svg = std::make_shared<QSvgRenderer>(body);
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
