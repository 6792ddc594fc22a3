#pragma once

#include "core/helper/abort_token.h"

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPointer>
#include <QSvgRenderer>
#include <QWidget>
#include <limits>

// A picture from the assets or from the network; its address decides how it is fetched and drawn.
class ImageWidget : public QWidget {
    Q_OBJECT

public:
    // Where a picture comes from; the first matching rule wins, every test is case-sensitive.
    enum class Source {
        NetworkSvg,     // begins with "http" and ends with "svg"
        NetworkRaster,  // begins with "http"
        AssetSvg,       // contains ".svg" anywhere
        AssetRaster,    // anything else
    };
    // What is drawn now.
    enum class Display { Nothing, Svg, Raster, Placeholder, ErrorPicture };

    static constexpr double kFullWidth = std::numeric_limits<double>::infinity();

    // A width of kFullWidth takes the container's width.
    ImageWidget(const QString& image, double width, double height, QWidget* parent = nullptr);

    static Source sourceOf(const QString& image);

    Source source() const { return m_source; }
    Display display() const { return m_display; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void displayChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Not a member coroutine: the widget may go while its picture is on the way, and then only
    // `widget`, never the widget itself, is looked at.
    static QCoro::Task<> fetch(QPointer<ImageWidget> widget, QString address);
    void showFetched(const QByteArray& body);
    void showError();
    void setDisplay(Display display);
    // Keeps a decoded raster picture at the size it is drawn.
    void keepRaster(const QImage& image);

    QString m_image;
    Source m_source;
    Display m_display = Display::Nothing;
    double m_width;
    double m_height;
    QSvgRenderer m_svg;
    QSvgRenderer m_errorSvg;
    QImage m_raster;
    // Aborts the picture on its way when the widget goes.
    AbortToken m_fetchAbort;
};
