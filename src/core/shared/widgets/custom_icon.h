#pragma once

#include "core/shared/widgets/tap_target.h"

#include <QColor>
#include <QSvgRenderer>
#include <optional>

// An SVG icon from the assets, tinted unless it keeps its own colours, that may be tapped. A
// tappable icon is also a keyboard stop and a button to assistive technology; give it an
// accessible name saying what the tap does.
class CustomIcon : public TapTarget {
    Q_OBJECT

public:
    // `height` defaults to getSize(24), `color` to AppColors::iconPrimary().
    CustomIcon(const QString& icon, double width, std::optional<double> height = std::nullopt,
               std::optional<QColor> color = std::nullopt, bool keepColors = false,
               QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    QString icon() const { return m_icon; }
    QColor tint() const { return m_color; }
    // Taps are only reported (and the pointer changes) once something listens.
    void setTappable(bool tappable);
    bool isTappable() const override { return m_tappable; }

    // The picture as drawn, at the widget's size and device pixel ratio.
    QImage render() const;

    QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QSize m_box;
    QColor m_color;
    bool m_keepColors;
    bool m_tappable = false;
    mutable QSvgRenderer m_renderer;  // rendering is not const in Qt
};
