#include "features/home/presentation/widgets/video_surface.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVideoSink>

namespace {

// Two frames show the same picture when they are the same moment of the same stream (a
// backend handing the frame on screen over again) or when their pixels are the same (a still
// picture, such as a slide, goes on decoding into new frames).
bool samePicture(const QVideoFrame& shown, const QVideoFrame& next) {
    if (!shown.isValid() || !next.isValid() || next.size() != shown.size() ||
        next.pixelFormat() != shown.pixelFormat()) {
        return false;
    }
    if (next.startTime() >= 0 && next.startTime() == shown.startTime() &&
        next.endTime() == shown.endTime()) {
        return true;
    }
    return VideoFrameScaler::samePixels(shown, next);
}

}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this)) {
    setObjectName(QStringLiteral("videoSurface"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Queued, even though the sink emits on this thread: the player's renderer hands a frame over
    // from inside its own event and waits only 300 ms for it; a handler still running then makes
    // the renderer report a failed frame, and the demuxer stops the lesson ("Internal data stream
    // error"). So the frame is only taken here, after the renderer is done with it.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &VideoSurface::showFrame,
            Qt::QueuedConnection);
}

VideoSurface::~VideoSurface() {
    // A lesson's decoding leaves tens of megabytes free inside the allocator's per-thread
    // arenas, which it does not hand back by itself: once the player and its threads are gone,
    // give them back to the system.
    if (QCoreApplication::instance() != nullptr) {
        QTimer::singleShot(kGiveBackMs, QCoreApplication::instance(), [] { malloc_trim(0); });
    }
}

QRect VideoSurface::pictureRect() const {
    if (!m_frame.isValid() || m_frame.size().isEmpty()) {
        return {};
    }
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void VideoSurface::showFrame(const QVideoFrame& frame) {
    ++m_framesReceived;
    if (samePicture(m_frame, frame)) {
        return;
    }
    const QRect before = pictureRect();
    m_frame = frame;
    m_pictureStale = true;
    if (!m_frame.isValid()) {
        // Playback stopped: the picture goes, and so does its memory.
        m_picture = QImage();
    }
    const QRect after = pictureRect();
    // Black bars that stay black need no repaint.
    update(before == after ? after : rect());
}

bool VideoSurface::makePicture(const QSize& size) {
    if (m_picture.size() != size || m_picture.format() != QImage::Format_RGB32) {
        m_picture = QImage(size, QImage::Format_RGB32);
    }
    if (m_scaler.scale(m_frame, m_picture)) {
        return true;
    }
    // Formats the scaler does not read go through the toolkit's conversion, then the same
    // nearest-sample scaling.
    const QImage whole = m_frame.toImage();
    if (whole.isNull()) {
        m_picture = QImage();
        return false;
    }
    m_picture = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .convertToFormat(QImage::Format_RGB32);
    return true;
}

void VideoSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect picture = pictureRect();
    for (const QRect& bar : event->region() - picture) {
        painter.fillRect(bar, Qt::black);
    }
    if (picture.isEmpty()) {
        return;
    }
    if (m_pictureStale || m_picture.size() != picture.size()) {
        m_pictureStale = false;
        if (makePicture(picture.size())) {
            ++m_picturesDrawn;
        }
    }
    if (m_picture.isNull()) {
        painter.fillRect(picture, Qt::black);
        return;
    }
    painter.drawImage(picture.topLeft(), m_picture);
}
