#pragma once

#include <QAbstractButton>

class QColor;
class QPainter;

// The base of the kit's controls that act on a tap and draw themselves, without any button
// chrome: a text, an icon, a panel, a header, the kit's button. A tap is the left button
// pressed and released over the target, Space, Return or Enter while it has the keyboard focus
// (on the press, not repeated while held), or the press action of assistive technology, which
// sees a button named by the accessible name, else by the text. A press on a target stays with
// it, whatever the mouse button; pointer moves pass on to the parent. The focus ring shows only
// while the keyboard brought the focus.
//
// It starts as a plain widget would: no keyboard focus, the window's colours for what it and
// its children draw, and a preferred size; each control sets its own.
class TapTarget : public QAbstractButton {
    Q_OBJECT

public:
    explicit TapTarget(QWidget* parent = nullptr);

    // One that does not act on taps lets presses and keys pass, and is no button to assistive
    // technology.
    virtual bool isTappable() const { return true; }
    // Reported to assistive technology.
    virtual bool isBusy() const { return false; }
    // Does what a tap does; the tap keys and the accessible press action call it as well.
    virtual void activate();

    // Space, Return and Enter: the keys that tap what has the keyboard's place.
    static bool isTapKey(int key);

Q_SIGNALS:
    void tapped();

protected:
    // True while the target has the focus and the keyboard brought it there.
    bool showsFocusRing() const;
    // Draws the kit's focus ring around the whole target while it shows.
    void paintFocusRing(QPainter& painter, qreal radius, const QColor& color) const;
    // Called when the focus comes or goes, after the target asked to be repainted; for a target
    // whose ring another widget draws.
    virtual void focusRingChanged() {}

    // Nothing of its own: the children draw.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};
