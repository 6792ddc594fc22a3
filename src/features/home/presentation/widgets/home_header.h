#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;

// The welcome header of the home screen: a tile with the student's initials and, next to it, the
// greeting with the stored name. The whole header is one tap target that opens the profile, also
// from the keyboard (Enter, Return or Space) and for assistive technology (a button).
class HomeHeader : public QWidget {
    Q_OBJECT

public:
    explicit HomeHeader(const QString& name, QWidget* parent = nullptr);

    QString initials() const { return m_initialsText; }
    // The initials as the tile draws them: separate letters.
    QString drawnInitials() const;
    // The greeting: the welcome text, a space, a line break and the name.
    QString greeting() const;

Q_SIGNALS:
    void tapped();

public Q_SLOTS:
    // What a tap does; the accessible press action calls it.
    void activate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QLabel* m_initials;
    ElidedLabel* m_greeting;
    QString m_initialsText;
    QString m_text;
    bool m_pressed = false;
    // The focus ring shows only when the keyboard brought the focus here.
    bool m_showFocus = false;
};
