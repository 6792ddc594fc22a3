#pragma once

#include "core/media/lesson_playback.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class CircularProgress;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;
class VideoControlBar;
class VideoSurface;

// The player panel: draws one lesson's playback, which the video screen owns and which plays
// from the start as soon as it is loaded. It binds the playback to its video surface and forwards
// the student's keys, clicks and taps to it. Laid out left to right in every language.
//
// Over the picture: subtitles when the media has them, a loading indicator while the media loads,
// waits for its bytes, a "cannot play" notice with a Try again button when it has failed, and
// the control bar, which hides after a few seconds without pointer movement while the video plays.
//
// By keyboard: Tab reaches the seek bar and then the control bar's buttons, left to right in
// every language; with the controls hidden, Tab (or Shift+Tab) from the panel brings them back
// with the focus on the first (or last) of them. They stay while the keyboard focus is in them.
//
// When the window is minimised or hidden the video pauses, and it stays paused when the window
// comes back.
class MyScreen : public QWidget {
    Q_OBJECT

public:
    explicit MyScreen(LessonPlayback* playback, QWidget* parent = nullptr);
    ~MyScreen() override;

    static constexpr int kControlsHideMs = 3000;
    // How long the controls stay without pointer movement while playing.
    void setControlsHideDelay(int ms);
    static constexpr qint64 kSeekStepMs = 5000;
    static constexpr float kVolumeStep = 0.1F;

    LessonPlayback* playback() const { return m_playback; }
    VideoSurface* surface() const { return m_surface; }
    VideoControlBar* controlBar() const { return m_controls; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    CircularProgress* loadingIndicator() const { return m_loading; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    bool controlsShown() const;

    // The player's keyboard: Space/K play-pause, Left/Right seek 5 s, Up/Down volume, M mute,
    // F full screen, Escape leaves full screen. Returns false for keys it leaves to others.
    bool handleKey(QKeyEvent* event);
    // With the controls hidden: shows them and gives the keyboard focus to their first stop (their
    // last one when going back). False, doing nothing, when they are shown already.
    bool revealControls(bool forward);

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
    void showState();
    void showSubtitle(const QString& text);
    void watchWindow();

    // The screen's; it goes before the panel.
    QPointer<LessonPlayback> m_playback;
    VideoSurface* m_surface;
    QLabel* m_subtitle;
    CircularProgress* m_loading;
    QWidget* m_failedBox;
    QLabel* m_failedNotice;
    QPushButton* m_tryAgain;
    VideoControlBar* m_controls;
    QTimer* m_controlsTimer;
    QPointer<QWidget> m_watchedWindow;
    bool m_failedShown = false;
    bool m_madeFullScreen = false;
    bool m_wasMaximized = false;
};
