#pragma once

#include <QLabel>

// A text that acts on a tap, drawn without any button chrome. While it has a text it is also a
// keyboard stop (Space, Enter and Return tap it) and a button named by its text to assistive
// technology; an empty one is neither.
class TapLabel : public QLabel {
    Q_OBJECT

public:
    explicit TapLabel(const QString& text, QWidget* parent = nullptr);

    // Hides QLabel::setText so that the keyboard stop follows the text.
    void setText(const QString& text);

Q_SIGNALS:
    void tapped();

public Q_SLOTS:
    // Does what a tap does (the accessible press action).
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};
