#include "core/shared/widgets/custom_icon.h"

#include "core/helper/app_assets.h"
#include "core/shared/widgets/focus_ring.h"
#include "core/shared/widgets/tap_accessible.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CustomIcon::CustomIcon(const QString& icon, double width, std::optional<double> height,
                       std::optional<QColor> color, bool keepColors, QWidget* parent)
    : QWidget(parent),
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
    if (tappable) {
        TapAccessible::markTapTarget(this);
    }
}

void CustomIcon::activate() {
    if (m_tappable) {
        Q_EMIT tapped();
    }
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
    if (m_keyboardFocus && hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), AppSize::getSize(8), AppColors::primary());
    }
}

void CustomIcon::keyPressEvent(QKeyEvent* event) {
    if (!m_tappable || !TapAccessible::takeTapKey(event, [this] { Q_EMIT tapped(); })) {
        QWidget::keyPressEvent(event);
    }
}

void CustomIcon::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus = FocusRing::fromKeyboard(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void CustomIcon::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

void CustomIcon::mousePressEvent(QMouseEvent* event) {
    if (!m_tappable) {
        event->ignore();
        return;
    }
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CustomIcon::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tappable) {
        event->ignore();
        return;
    }
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    event->accept();
    if (tap) {
        Q_EMIT tapped();
    }
}
