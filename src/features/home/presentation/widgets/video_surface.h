#pragma once

#include "features/home/presentation/widgets/video_frame_scaler.h"

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Paints the frames of its video sink, scaled to fit without distortion and centred on black.
// A plain widget (not a native video window), so that the title bar, the control bar and the
// subtitles can lie over the picture.
//
// Drawing costs as little as the CPU allows: each new frame is converted once, straight to the
// size it is shown at, with nearest-sample scaling; a frame that shows the same picture as the
// one on screen (the same moment of the media) asks for no repaint, and while playback is
// paused no frames arrive, so nothing is repainted. Repaints asked by the widgets over the
// video reuse the converted picture.
class VideoSurface : public QWidget {
    Q_OBJECT

public:
    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    // How long after the surface goes the memory of its playback is given back.
    static constexpr int kGiveBackMs = 1000;

    QVideoSink* videoSink() const { return m_sink; }
    // How many frames have arrived; tests watch it to see that pictures are playing.
    int framesReceived() const { return m_framesReceived; }
    // How many pictures were converted and drawn: at most one per frame that changed the
    // picture (or per change of the surface's size).
    int picturesDrawn() const { return m_picturesDrawn; }
    // Where the picture lies inside the surface; empty without a frame.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showFrame(const QVideoFrame& frame);
    bool makePicture(const QSize& size);

    QVideoSink* m_sink;
    QVideoFrame m_frame;
    // m_frame as drawn, at the size of pictureRect(); remade when stale or resized.
    QImage m_picture;
    bool m_pictureStale = true;
    VideoFrameScaler m_scaler;
    int m_framesReceived = 0;
    int m_picturesDrawn = 0;
};
