#include "features/home/presentation/widgets/video_surface.h"

#include <QPainter>
#include <QVideoSink>

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this)) {
    setObjectName(QStringLiteral("videoSurface"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Frames arrive from the media pipeline's threads as queued signals; painting stays here.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame;
        ++m_framesReceived;
        update();
    });
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid()) {
        return;
    }
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::black;
    options.aspectRatioMode = Qt::KeepAspectRatio;
    // Subtitles are drawn by the panel in its own style.
    options.paintFlags = QVideoFrame::PaintOptions::DontDrawSubtitles;
    m_frame.paint(&painter, QRectF(rect()), options);
}
