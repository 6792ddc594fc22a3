#pragma once

#include <QToolButton>

// A button of the player's control bar: a Tab stop that draws a white ring while the keyboard
// brought the focus, and acts on Space, Return and Enter. The player's other keys (the arrows
// among them, which a plain button would use to move the focus) pass on to the panel.
class PlayerButton : public QToolButton {
    Q_OBJECT

public:
    explicit PlayerButton(QWidget* parent = nullptr);

    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_keyboardFocus = false;
};
