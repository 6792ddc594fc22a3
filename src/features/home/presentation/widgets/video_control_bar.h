#pragma once

#include <QPointer>
#include <QWidget>

class LessonPlayback;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class VideoSeekBar;

// The player's controls over the bottom of the picture: the seek bar, then a row with previous,
// play/pause, next, volume, position / duration, a gap, the playback speed and the full-screen
// toggle. Always laid out left to right. It reads and drives the lesson's playback object; full
// screen belongs to the panel, so the toggle only asks for it. The seek bar shows what the media
// reports as buffered. Too narrow for every control, it leaves out the volume
// slider (the mute button and the arrow keys still set the volume) so nothing overlaps.
//
// Tab reaches the seek bar, then the buttons from left to right (the volume slider is left to the
// arrow keys); a click leaves the keyboard with the panel.
class VideoControlBar : public QWidget {
    Q_OBJECT

public:
    explicit VideoControlBar(LessonPlayback* playback, QWidget* parent = nullptr);

    // "m:ss", or "h:mm:ss" from one hour on.
    static QString formatTime(qint64 ms);

    void setFullScreen(bool fullScreen);

    VideoSeekBar* seekBar() const { return m_seek; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* muteButton() const { return m_mute; }
    QSlider* volumeSlider() const { return m_volume; }
    QLabel* timeLabel() const { return m_time; }
    QToolButton* speedButton() const { return m_speed; }
    QMenu* speedMenu() const { return m_speedMenu; }
    QToolButton* fullScreenButton() const { return m_fullScreen; }

Q_SIGNALS:
    void fullScreenToggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeButton(const QString& name);
    void showPlaybackState();
    void showVolume();
    void showTime();
    void showSpeed();
    void showBuffered();

    QPointer<LessonPlayback> m_playback;
    VideoSeekBar* m_seek;
    QToolButton* m_previous;
    QToolButton* m_play;
    QToolButton* m_next;
    QToolButton* m_mute;
    QSlider* m_volume;
    QLabel* m_time;
    QToolButton* m_speed;
    QMenu* m_speedMenu;
    QToolButton* m_fullScreen;
};
