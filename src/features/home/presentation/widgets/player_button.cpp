/*
 * A player tool button that takes focus only by Tab, draws a white focus ring over its normal
 * look, answers Enter, and passes arrow keys on to its parent.
 */
#include "features/home/presentation/widgets/player_button.h"

#include "core/shared/widgets/focus_ring.h"

#include <QKeyEvent>
#include <QPainter>

PlayerButton::PlayerButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // Reached by Tab; a click leaves the keyboard where it was, so the player's keys keep working.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void PlayerButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (showsFocusRing()) {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), 8, Qt::white);
    }
}

void PlayerButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Keypad Enter carries KeypadModifier, so it is accepted too; with any other modifier
            // the key goes to QToolButton.
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                if (popupMode() == QToolButton::InstantPopup && menu() != nullptr) {
                    showMenu();
                } else {
                    click();
                }
                event->accept();
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Ignored arrows travel up to the parent widgets, where the player's seek and volume
            // keys can take them.
            event->ignore();
            return;
        default:
            break;
    }
    QToolButton::keyPressEvent(event);
}

void PlayerButton::focusInEvent(QFocusEvent* event) {
    // Remembers whether the focus came from the keyboard; update() then repaints so the ring drawn
    // in paintEvent follows the change.
    m_keyboardFocus = FocusRing::fromKeyboard(event->reason());
    QToolButton::focusInEvent(event);
    update();
}

void PlayerButton::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QToolButton::focusOutEvent(event);
    update();
}
