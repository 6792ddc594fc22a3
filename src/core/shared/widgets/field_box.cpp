/*
 * Paints the filled, rounded background of a text field and, while setFocusRingShown has turned it
 * on, a focus ring over it; each change repaints, and setting the same value again does nothing.
 */
#include "core/shared/widgets/field_box.h"

#include "core/shared/widgets/focus_ring.h"
#include "core/style/app_colors.h"

#include <QPainter>

FieldBox::FieldBox(const QColor& fill, int radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius) {
    setObjectName(QStringLiteral("fieldBox"));
}

void FieldBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn in the fill colour, so it only rounds the field.
    painter.setPen(QPen(m_fill, 1));
    painter.setBrush(m_fill);
    // The half-pixel inset keeps the 1 px pen inside the widget's bounds.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    if (m_ring) {
        FocusRing::paint(painter, QRectF(rect()), m_radius, AppColors::primary());
    }
}

void FieldBox::setFocusRingShown(bool shown) {
    if (m_ring != shown) {
        m_ring = shown;
        update();
    }
}
