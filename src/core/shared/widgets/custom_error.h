#pragma once

#include <QWidget>

// The panel shown when a fetch failed. The whole panel is one tap target: a tap anywhere on it,
// the reload chip included, asks to reload. It is also one keyboard stop (Space, Enter and Return
// reload; the chip shows the focus) and a button named by the reload text to assistive technology.
class ReloadChip;

class CustomError : public QWidget {
    Q_OBJECT

public:
    explicit CustomError(QWidget* parent = nullptr);

Q_SIGNALS:
    void reloadRequested();

public Q_SLOTS:
    // Does what a tap does (the accessible press action).
    void activate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ReloadChip* m_chip;
    bool m_pressed = false;
};
