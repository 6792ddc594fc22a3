/*
 * Paints a circle filled with the primary colour at 20% alpha, with the initials centred on it;
 * the drawn text is derived from the stored initials on every paint, so setInitials() only stores
 * them, renames the widget and schedules a repaint.
 */
#include "features/home/presentation/widgets/initials_avatar.h"

#include "core/helper/app_helper.h"
#include "core/style/app_colors.h"
#include "core/style/app_theme.h"

#include <QPainter>

InitialsAvatar::InitialsAvatar(const QString& initials, int diameter, double fontSize,
                               QWidget* parent)
    : QWidget(parent), m_initials(initials), m_diameter(diameter) {
    setObjectName(QStringLiteral("initialsAvatar"));
    setFixedSize(diameter, diameter);
    setFont(AppTheme::font(fontSize, QFont::Bold));
    setAccessibleName(initials);
}

void InitialsAvatar::setInitials(const QString& initials) {
    m_initials = initials;
    setAccessibleName(initials);
    update();
}

QString InitialsAvatar::drawnText() const {
    return AppHelper::separateLetters(m_initials);
}

void InitialsAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    // The pen is set only after the ellipse, so the circle has no outline and the heading colour
    // applies to the text alone.
    painter.setPen(AppColors::typographyHeading());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, drawnText());
}
