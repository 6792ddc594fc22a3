#pragma once

#include <QSvgRenderer>
#include <QWidget>
#include <optional>

// An SVG drawing from the assets in its own colours, fitted in its box without distortion. With
// no width given, the width follows from the height and the drawing's aspect ratio.
class CustomSvg : public QWidget {
    Q_OBJECT

public:
    CustomSvg(const QString& path, double height, std::optional<double> width = std::nullopt,
              QWidget* parent = nullptr);

    QString path() const { return m_path; }
    QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QSvgRenderer m_renderer;
    QSize m_box;
};
