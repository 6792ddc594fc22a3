/*
 * Paints a label over a rounded primary-colour tint at 20% opacity, with a focus ring drawn on top
 * when setFocusRingShown has turned it on. QLabel then paints the text over this background.
 */
#include "core/shared/widgets/reload_chip.h"

#include "core/shared/widgets/focus_ring.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QPainter>

ReloadChip::ReloadChip(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("reloadChip"));
    setFont(AppTheme::font(AppSize::getSize(12), QFont::Medium));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(AppSize::width(12), AppSize::height(8), AppSize::width(12),
                       AppSize::height(8));
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, AppColors::primary());
    setPalette(palette);
}

void ReloadChip::setFocusRingShown(bool shown) {
    m_focusRing = shown;
    // The repaint makes the ring appear or disappear at once.
    update();
}

void ReloadChip::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.2f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // The tint and the ring share one radius, so the ring follows the chip's corners.
        const qreal radius = AppSize::getSize(12);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (m_focusRing) {
            FocusRing::paint(painter, QRectF(rect()), radius, AppColors::primary());
        }
    }
    QLabel::paintEvent(event);
}
