/*
 * Shows a picture whose address decides where it comes from: a network SVG, a network raster, an
 * asset SVG or an asset raster. Asset pictures load in the constructor. Network ones are fetched
 * by a static coroutine that keeps only a QPointer and the widget's abort token, then passes the
 * bytes to showFetched. Every change of what is drawn goes through setDisplay, which stops the
 * Skeleton shimmer once the placeholder is gone, repaints and emits displayChanged. paintEvent
 * draws according to the current Display, centring the picture in the box.
 */
#include "core/shared/widgets/image_widget.h"

#include "core/constant/app_svg.h"
#include "core/helper/app_assets.h"
#include "core/shared/widgets/image_cache.h"
#include "core/shared/widgets/skeleton.h"
#include "core/style/app_size.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

ImageWidget::Source ImageWidget::sourceOf(const QString& image) {
    if (image.startsWith(QLatin1String("http"), Qt::CaseSensitive)) {
        return image.endsWith(QLatin1String("svg"), Qt::CaseSensitive) ? Source::NetworkSvg
                                                                       : Source::NetworkRaster;
    }
    if (image.contains(QLatin1String(".svg"), Qt::CaseSensitive)) {
        return Source::AssetSvg;
    }
    return Source::AssetRaster;
}

ImageWidget::ImageWidget(const QString& image, double width, double height, QWidget* parent)
    : QWidget(parent),
      m_image(image),
      m_source(sourceOf(image)),
      m_width(width),
      m_height(height),
      m_errorSvg(AppAssets::resource(AppSvg::error)) {
    setObjectName(QStringLiteral("imageWidget"));
    m_svg.setAspectRatioMode(Qt::KeepAspectRatio);
    // The error picture covers its box, while the other SVG fits inside it; paintEvent scales each
    // by the matching mode.
    m_errorSvg.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    setFixedHeight(qRound(height));
    // An infinite width (kFullWidth) leaves the width to the layout; only the height is fixed.
    if (std::isinf(width)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(qRound(width));
    }

    switch (m_source) {
        case Source::NetworkSvg:
            // Nothing is shown while it loads.
            fetch(this, image);
            break;
        case Source::NetworkRaster:
            setDisplay(Display::Placeholder);
            // A network raster shows a shimmering placeholder until it arrives; setDisplay stops
            // the watching as soon as anything else is shown.
            Skeleton::instance().watch(this);
            fetch(this, image);
            break;
        case Source::AssetSvg:
            setAccessibleName(QStringLiteral("Orvane Logo"));
            m_svg.load(AppAssets::resource(image));
            setDisplay(Display::Svg);
            break;
        case Source::AssetRaster: {
            // A missing or undecodable asset gives the error picture rather than an empty box.
            const QImage loaded(AppAssets::resource(image));
            if (!loaded.isNull()) {
                keepRaster(loaded);
                setDisplay(Display::Raster);
            } else {
                showError();
            }
            break;
        }
    }
}

QSize ImageWidget::sizeHint() const {
    // A full-width picture has no width of its own, so it asks for 375 design units scaled by
    // AppSize.
    const int width = std::isinf(m_width) ? AppSize::width(375) : qRound(m_width);
    return QSize(width, qRound(m_height));
}

QCoro::Task<> ImageWidget::fetch(QPointer<ImageWidget> widget, QString address) {
    const QUrl url(address);
    // The token is taken while the widget surely exists, before the first suspension; after it,
    // only the QPointer is checked.
    const AbortToken* abort = &widget->m_fetchAbort;
    const ImageCache::Fetched fetched = co_await ImageCache::fetch(url, abort);
    // Checked before anything of the widget is touched: abandoned means its token fired, and a
    // null pointer means it was deleted in the meantime.
    if (fetched.abandoned || !widget) {
        co_return;
    }
    widget->showFetched(fetched.body);
}

void ImageWidget::showFetched(const QByteArray& body) {
    if (m_source == Source::NetworkSvg) {
        // An SVG that cannot be fetched has no replacement: the area stays empty.
        if (!body.isEmpty() && m_svg.load(body)) {
            setDisplay(Display::Svg);
        }
        return;
    }
    QImage loaded;
    // An empty body (a failed, stalled or oversized fetch) and undecodable bytes both end in the
    // error picture.
    if (!body.isEmpty() && loaded.loadFromData(body)) {
        keepRaster(loaded);
        setDisplay(Display::Raster);
    } else {
        showError();
    }
}

void ImageWidget::keepRaster(const QImage& image) {
    // A picture larger than its box (the logo is 512 px with 16-bit channels: 2 MiB decoded) is
    // kept at the box's size in the sharpest screen's pixels, in the format painting wants.
    QImage kept = image;
    // A full-width picture has no known box, so it is kept at its decoded size.
    if (!std::isinf(m_width)) {
        const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
        // For a 100 x 50 box at a pixel ratio of 2, the limit is 200 x 100, so a 512 x 512 picture
        // is kept at 100 x 100.
        const QSize box = (QSizeF(m_width, m_height) * ratio).toSize();
        // Pictures are only ever shrunk: a smaller picture stays as it is, and an invalid (empty)
        // box skips scaling.
        if (box.isValid() && (kept.width() > box.width() || kept.height() > box.height())) {
            kept = kept.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    // The format is converted once here, not on every paint.
    m_raster = kept.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ImageWidget::showError() {
    setDisplay(Display::ErrorPicture);
}

void ImageWidget::setDisplay(Display display) {
    m_display = display;
    if (display != Display::Placeholder) {
        Skeleton::instance().unwatch(this);
    }
    update();
    Q_EMIT displayChanged();
}

void ImageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    switch (m_display) {
        case Display::Nothing:
            break;
        case Display::Svg: {
            // Fitted inside the box without distortion, centred.
            QSizeF natural = m_svg.viewBoxF().size();
            // An SVG without a view box takes the box's own size, so it fills the box.
            if (natural.isEmpty()) {
                natural = box.size();
            }
            const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), fitted);
            target.moveCenter(box.center());
            m_svg.render(&painter, target);
            break;
        }
        case Display::Raster: {
            // The kept raster may be scaled up here; for example, a 50 x 50 image in a 100 x 200
            // box is drawn at 100 x 100, centred.
            const QSizeF fitted = QSizeF(m_raster.size()).scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), fitted);
            target.moveCenter(box.center());
            painter.drawImage(target, m_raster);
            break;
        }
        case Display::Placeholder: {
            QPainterPath shape;
            const qreal radius = AppSize::getSize(8);
            shape.addRoundedRect(box, radius, radius);
            Skeleton::instance().paint(painter, shape, box);
            break;
        }
        case Display::ErrorPicture: {
            // Scaled to cover the box, cut at its edges.
            painter.setClipRect(box);
            const QSizeF covered =
                m_errorSvg.viewBoxF().size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(0, 0), covered);
            target.moveCenter(box.center());
            m_errorSvg.render(&painter, target);
            break;
        }
    }
}
