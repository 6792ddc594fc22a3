#pragma once

#include <QColor>
#include <QRectF>
#include <Qt>

class QPainter;

// The ring a kit control draws while it holds the keyboard focus, so that a keyboard user sees
// where Enter or Space will act. A control shows it only when the focus came from the keyboard:
// a click gives no ring.
class FocusRing {
public:
    FocusRing() = delete;

    static constexpr qreal kWidth = 2;

    // True for the focus reasons that the keyboard causes (Tab, Shift+Tab, a shortcut).
    static bool fromKeyboard(Qt::FocusReason reason);
    // Draws the ring just inside `box`, with rounded corners.
    static void paint(QPainter& painter, const QRectF& box, qreal radius, const QColor& color);
};
