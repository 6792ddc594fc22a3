#include "core/shared/widgets/tap_target.h"

#include "core/shared/widgets/focus_ring.h"
#include "core/shared/widgets/tap_accessible.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TapTarget::TapTarget(QWidget* parent) : QAbstractButton(parent) {
    // Before anything that may make Qt look up (and cache) the accessible interface.
    TapAccessible::install();
    // QAbstractButton sets a button's focus, size policy and colour roles; undone, so that the
    // labels inside a panel keep the window's colours.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    setForegroundRole(QPalette::NoRole);
    setBackgroundRole(QPalette::NoRole);
}

void TapTarget::activate() {
    if (isTappable()) {
        Q_EMIT tapped();
    }
}

bool TapTarget::isTapKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool TapTarget::showsFocusRing() const {
    return m_keyboardFocus && hasFocus();
}

void TapTarget::paintFocusRing(QPainter& painter, qreal radius, const QColor& color) const {
    if (showsFocusRing()) {
        FocusRing::paint(painter, QRectF(rect()), radius, color);
    }
}

void TapTarget::paintEvent(QPaintEvent*) {}

void TapTarget::mousePressEvent(QMouseEvent* event) {
    if (!isTappable()) {
        event->ignore();
        return;
    }
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapTarget::mouseReleaseEvent(QMouseEvent* event) {
    if (!isTappable()) {
        event->ignore();
        return;
    }
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    event->accept();
    if (tap) {
        activate();
    }
}

void TapTarget::mouseMoveEvent(QMouseEvent* event) {
    // Not QAbstractButton's: nothing is drawn held down, and the parent sees the moves.
    QWidget::mouseMoveEvent(event);
}

void TapTarget::keyPressEvent(QKeyEvent* event) {
    if (!isTappable() || !isTapKey(event->key())) {
        // Not QAbstractButton's either: the arrow keys do not move the focus from here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat()) {
        activate();
    }
}

void TapTarget::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus = FocusRing::fromKeyboard(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
    focusRingChanged();
}

void TapTarget::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
    focusRingChanged();
}
