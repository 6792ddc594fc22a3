/*
 * Decides whether a focus change came from the keyboard, and paints the ring a control shows in
 * that case.
 */
#include "core/shared/widgets/focus_ring.h"

#include <QPainter>

bool FocusRing::fromKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

void FocusRing::paint(QPainter& painter, const QRectF& box, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, kWidth));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(kWidth, kWidth, -kWidth, -kWidth);
    // The corner shrinks with the inset: at most half the ring's height, minus the pen width,
    // never below zero.
    const qreal corner = qMax<qreal>(0, qMin(radius, ring.height() / 2) - kWidth);
    painter.drawRoundedRect(ring, corner, corner);
    painter.restore();
}
