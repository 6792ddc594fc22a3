#include "core/shared/widgets/custom_icon.h"

#include "core/helper/app_assets.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QPainter>

CustomIcon::CustomIcon(const QString& icon, double width, std::optional<double> height,
                       std::optional<QColor> color, bool keepColors, QWidget* parent)
    : TapTarget(parent),
      m_box(qRound(width), qRound(height.value_or(AppSize::getSize(24)))),
      m_color(color.value_or(AppColors::iconPrimary())),
      m_keepColors(keepColors) {
    setObjectName(QStringLiteral("customIcon"));
    setFixedSize(m_box);
    setIcon(icon);
}

void CustomIcon::setIcon(const QString& icon) {
    m_icon = icon;
    m_renderer.load(AppAssets::resource(icon));
    m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    update();
}

void CustomIcon::setTappable(bool tappable) {
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Reached with Tab only: a click on the icon leaves the focus in the field beside it.
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
}

QImage CustomIcon::render() const {
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fitted inside the box without distortion.
    m_renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size())));
    if (!m_keepColors) {
        // The tint replaces every drawn colour and keeps the coverage (alpha) of each pixel.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), m_color);
    }
    return image;
}

void CustomIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), render());
    paintFocusRing(painter, AppSize::getSize(8), AppColors::primary());
}
