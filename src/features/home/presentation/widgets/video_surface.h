#pragma once

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

// Paints the frames of its video sink, scaled to fit without distortion and centred on black.
// A plain widget (not a native video window), so that the title bar, the control bar and the
// subtitles can lie over the picture.
class VideoSurface : public QWidget {
    Q_OBJECT

public:
    explicit VideoSurface(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    // How many frames have arrived; tests watch it to see that pictures are playing.
    int framesReceived() const { return m_framesReceived; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink* m_sink;
    QVideoFrame m_frame;
    int m_framesReceived = 0;
};
