#include "core/shared/widgets/tap_label.h"

#include "core/shared/widgets/focus_ring.h"
#include "core/shared/widgets/tap_accessible.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TapLabel::TapLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    TapAccessible::markTapTarget(this);
    setText(text);
}

void TapLabel::setText(const QString& text) {
    QLabel::setText(text);
    setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    if (text.isEmpty() && hasFocus()) {
        focusNextChild();
    }
}

void TapLabel::activate() {
    // An empty text has nothing to tap.
    if (!text().isEmpty()) {
        Q_EMIT tapped();
    }
}

void TapLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (m_keyboardFocus && hasFocus()) {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), AppSize::getSize(6), AppColors::primary());
    }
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
    if (tap) {
        activate();
    }
}

void TapLabel::keyPressEvent(QKeyEvent* event) {
    if (!TapAccessible::takeTapKey(event, [this] { activate(); })) {
        QLabel::keyPressEvent(event);
    }
}

void TapLabel::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus = FocusRing::fromKeyboard(event->reason());
    QLabel::focusInEvent(event);
    update();
}

void TapLabel::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QLabel::focusOutEvent(event);
    update();
}
