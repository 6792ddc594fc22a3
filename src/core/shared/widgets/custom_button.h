#pragma once

#include "core/shared/widgets/tap_target.h"

#include <QColor>
#include <optional>

class QVariantAnimation;

// The full-width button of the kit. While busy it ignores taps, drops its border and shows a
// spinner instead of its label. Unlike the other tap targets it keeps Qt's press: drawn held
// down while the pointer or Space holds it, a click (and a tap) on the release; Enter and Return
// click at once. Its taps are reported as clicked().
class CustomButton : public TapTarget {
    Q_OBJECT

public:
    explicit CustomButton(const QString& text, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    bool isBusy() const override { return m_loading; }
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

    // A click, refused while busy (QAbstractButton::click is not).
    void activate() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool m_loading = false;
    std::optional<QColor> m_color;
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_borderColor;
    QVariantAnimation* m_spin;
};
