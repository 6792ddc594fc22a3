#pragma once

#include "core/helper/abort_token.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSvgRenderer>
#include <memory>

class QPainter;
class QRectF;

// The course cards' background pictures, fetched through the shared picture cache when a card
// is first painted and kept for as long as the grid lives. A picture that cannot be fetched or
// read stays absent, and its card is drawn without one. Pictures still on their way when the
// cache goes are aborted.
class CardPictureCache : public QObject {
    Q_OBJECT

public:
    explicit CardPictureCache(QObject* parent = nullptr);
    ~CardPictureCache() override;

    // Draws the picture of `address` so that its height fills `box`, centred, if it is there;
    // starts fetching it otherwise. Returns whether something was drawn.
    bool paint(QPainter& painter, const QString& address, const QRectF& box);

    bool isLoaded(const QString& address) const;

Q_SIGNALS:
    // A picture arrived (or failed); the cards that show it need painting again.
    void pictureReady(const QString& address);

private:
    struct Picture {
        bool done = false;
        QImage raster;
        std::shared_ptr<QSvgRenderer> svg;
    };

    // Not a member coroutine: the cache may go while a picture is on the way, and then only
    // `cache`, never the cache itself, is looked at.
    static QCoro::Task<> fetch(QPointer<CardPictureCache> cache, QString address);
    void keep(const QString& address, const QByteArray& body, const QString& contentType);

    QHash<QString, Picture> m_pictures;
    // Aborts the pictures on their way when the cache goes.
    AbortToken m_fetchAbort;
};
