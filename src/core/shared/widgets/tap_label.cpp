#include "core/shared/widgets/tap_label.h"

#include <QMouseEvent>

TapLabel::TapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void TapLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    event->accept();
    // An empty text has nothing to tap.
    if (tap && !text().isEmpty()) {
        Q_EMIT tapped();
    }
}
