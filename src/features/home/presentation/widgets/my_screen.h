#pragma once

#include <QMediaPlayer>
#include <QPointer>
#include <QString>
#include <QWidget>

class DisplayInhibitor;
class QAudioOutput;
class QKeyEvent;
class QLabel;
class QTimer;
class VideoControlBar;
class VideoSurface;

// The player panel: plays one media address, given unchanged, from the start as soon as it is
// loaded. It owns one player for its whole life, bound to one video surface; destroying the
// panel stops the sound at once and frees the media. Laid out left to right in every language.
//
// Over the picture: subtitles when the media has them, a "cannot play" notice when the media
// fails, and the control bar, which hides after a few seconds without pointer movement while
// the video plays.
//
// By keyboard: Tab reaches the seek bar and then the control bar's buttons, left to right in
// every language; with the controls hidden, Tab (or Shift+Tab) from the panel brings them back
// with the focus on the first (or last) of them. They stay while the keyboard focus is in them.
//
// While the video plays (and only then) the display is kept awake. When the window is minimised
// or hidden the video pauses, and it stays paused when the window comes back.
class MyScreen : public QWidget {
    Q_OBJECT

public:
    explicit MyScreen(QString url, QWidget* parent = nullptr);
    ~MyScreen() override;

    static constexpr int kControlsHideMs = 3000;
    // How long the controls stay without pointer movement while playing.
    void setControlsHideDelay(int ms);
    static constexpr qint64 kSeekStepMs = 5000;
    static constexpr float kVolumeStep = 0.1F;

    QString url() const { return m_url; }
    QMediaPlayer* player() const { return m_player; }
    QAudioOutput* audioOutput() const { return m_audio; }
    VideoSurface* surface() const { return m_surface; }
    VideoControlBar* controlBar() const { return m_controls; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    bool hasFailed() const { return m_failed; }
    DisplayInhibitor* displayInhibitor() const { return m_keepAwake; }
    bool controlsShown() const;

    // The player's keyboard: Space/K play-pause, Left/Right seek 5 s, Up/Down volume, M mute,
    // F full screen, Escape leaves full screen. Returns false for keys it leaves to others.
    bool handleKey(QKeyEvent* event);
    // With the controls hidden: shows them and gives the keyboard focus to their first stop (their
    // last one when going back). False, doing nothing, when they are shown already.
    bool revealControls(bool forward);

    void togglePlayPause();
    void seekBy(qint64 deltaMs);
    void changeVolume(float delta);
    void toggleMute();
    void toggleFullScreen();
    // Gives the window back its earlier state when the panel made it full screen.
    void leaveFullScreen();
    bool isFullScreen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layOut();
    void showControls();
    void restartControlsCountdown();
    void hideControlsIfIdle();
    void showFailed();
    void showSubtitle(const QString& text);
    void keepDisplayAwakeWhilePlaying();
    void watchWindow();

    QString m_url;
    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    VideoSurface* m_surface;
    QLabel* m_subtitle;
    QLabel* m_failedNotice;
    VideoControlBar* m_controls;
    QTimer* m_controlsTimer;
    DisplayInhibitor* m_keepAwake;
    QPointer<QWidget> m_watchedWindow;
    bool m_failed = false;
    bool m_madeFullScreen = false;
    bool m_wasMaximized = false;
};
