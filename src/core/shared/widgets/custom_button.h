#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

class QVariantAnimation;

// The full-width button of the kit. While busy it ignores taps, drops its border and shows a
// spinner instead of its label. Space, Enter and Return press it when it has the focus; its
// accessible name is its text.
class CustomButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CustomButton(const QString& text, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setColor(std::optional<QColor> color);
    void setTextColor(std::optional<QColor> color);
    void setBorderColor(std::optional<QColor> color);

    // What the current drawing uses.
    QColor background() const;
    bool drawsBorder() const { return !m_loading && m_borderColor.has_value(); }
    // The label as drawn: cut with an ellipsis to one line.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    // The accessible press action: a click, refused while busy (QAbstractButton::click is not).
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_loading = false;
    bool m_keyboardFocus = false;
    std::optional<QColor> m_color;
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_borderColor;
    QVariantAnimation* m_spin;
};
