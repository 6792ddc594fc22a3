#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <optional>

class DisplayInhibitor;
class LessonStream;
class PlayerBackend;
class QTimer;
class QVideoFrame;
class QVideoSink;

// The playback of one lesson's video, and the only code that talks to its player: play, pause,
// seek, stop, speed, volume and mute, and what the controls show. It keeps the position reached
// and holds the display awake while the lesson plays. The video screen owns it; the player panel
// draws it; the control bar and the desktop's media controls read and drive it. Everything runs
// on the user-interface thread.
//
// The player never opens the service's address: it opens the loopback address of the lesson's
// stream (LessonStream), which fetches the bytes into the lesson's cache and rides out drops on
// its own, so the player is never rebuilt for one. When the bytes the player needs are late it
// says it is buffering: the playback then pauses it (the player would let its clock run on over a
// frozen picture) and counts as waiting until enough is there, then plays on. A stream that fails
// (a definite answer from the service, or no way to reach it for about a minute) fails the
// playback; retry() (Try again) asks the stream again and reopens the player at the position
// reached.
class LessonPlayback : public QObject {
    Q_OBJECT

public:
    // Where the lesson is; one at a time, changed only through setPhase().
    enum class Phase {
        // Opened and not loaded yet: nothing has been shown.
        Opening,
        // Loaded: it plays or stands paused as the student asks.
        Ready,
        // The bytes ran out while it played: paused here, over the last picture, until enough
        // is there to go on.
        Refilling,
        // Played to its end; play or a seek leaves it.
        Ended,
        // Opened again after Try again, paused: it goes back to the position reached once it can.
        Reopening,
        // Sent back to the position reached: its first picture there ends the wait.
        Resuming,
        // Cannot be played; retry() (Try again) opens it again.
        Failed,
    };
    Q_ENUM(Phase)
    // The playback speeds offered, slowest first.
    static constexpr qreal kSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    static QList<qreal> speeds();

    // `source`: the address exactly as the video record gives it. The lesson's cache lives in
    // `cacheFolder` (the program's cache folder when empty).
    explicit LessonPlayback(const QString& source, QObject* parent = nullptr,
                            const QString& cacheFolder = QString());
    // Silences and frees the media at once.
    ~LessonPlayback() override;

    Phase phase() const { return m_phase; }
    // For reading only (tests, measurements): everything that drives the player goes through here.
    const PlayerBackend* backend() const { return m_backend; }
    const LessonStream* stream() const { return m_stream; }
    DisplayInhibitor* displayInhibitor() const { return m_keepAwake; }

    // Whether the student wants the lesson to play (what the play/pause control shows): false
    // once paused, ended or failed.
    bool isPlayRequested() const;
    // Whether the player is playing now (not paused, stopped or failed).
    bool isPlaying() const;
    // Stopped: back at the start, nothing shown.
    bool isStopped() const;
    // Loading, buffering, refilling or stalled: nothing new can be shown yet.
    bool isWaiting() const;
    // The stream is reaching for the service again after a drop.
    bool isReconnecting() const;
    bool hasFailed() const { return m_phase == Phase::Failed; }
    bool hasEnded() const { return m_phase == Phase::Ended; }
    bool isSeekable() const;
    // The position reached, kept while the media is reopened.
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    // The stretches of the media held in memory, in ms, as the media reports them (often none).
    QList<QPair<qint64, qint64>> bufferedRanges() const;

    qreal speed() const;
    void setSpeed(qreal speed);
    // The level set, 0 to 1, kept while muted.
    float volume() const;
    bool isMuted() const;
    // The volume heard: 0 while muted.
    float heardVolume() const;
    // The one rule for every control: a volume above 0 is heard (a muted lesson is unmuted); 0 or
    // below mutes and keeps the level, so that unmuting gives the sound back.
    void setVolume(float volume);
    // A step of the volume keys: up from the level set, down from the volume heard.
    void changeVolume(float delta);
    void setMuted(bool muted);
    void toggleMute();

    void play();
    void pause();
    void togglePlayPause();
    // Not wanted any more, and back to the start.
    void stop();
    // Also after the end: the picture at `ms` is shown and play goes on from there.
    void seekTo(qint64 ms);
    void seekBy(qint64 deltaMs);
    // After a failure: asks the stream again and opens the media at the position reached.
    void retry();
    // Where the picture goes; each new frame also counts as a sign of life of the stream.
    void setVideoSink(QVideoSink* sink);

    // The stream's first pause between attempts (growing after each), how long a dropped stream
    // is tried for, and how long it may go without a byte while bytes are wanted before it counts
    // as stalled. Tests shorten them; reset by StaticState.
    struct Schedule {
        std::chrono::milliseconds firstPause{500};
        std::chrono::milliseconds giveUpAfter{60000};
        std::chrono::milliseconds stallAfter{10000};
    };
    static void setScheduleForTests(const Schedule& schedule);
    static const Schedule& schedule();
    static void resetForTests();

Q_SIGNALS:
    // Something the control bar or the notices show has changed: requested play, waiting, failed.
    void stateChanged();
    // The player started or stopped playing.
    void playingChanged();
    void positionChanged(qint64 ms);
    // A seek was asked for (a control, a key, the media controls), before it is made.
    void seekRequested(qint64 ms);
    void durationChanged(qint64 ms);
    void bufferedChanged();
    void speedChanged();
    void volumeChanged();
    void seekableChanged();
    // The stream came back after a drop.
    void recovered();

private:
    // The one way from phase to phase, with what entering each one does.
    void setPhase(Phase next, const QString& why = QString());

    void open();
    void onStreamPhase();
    void onError();
    void onStatus();
    void onFrame(const QVideoFrame& frame);
    // Sends the reopened media back to the position reached and plays it if wanted.
    void goOn();
    void onPlayerState();
    void onPosition(qint64 ms);
    void onSeekable(bool seekable);
    void reopen();
    void fail(const QString& why);
    // Plays on once enough is there again.
    void refilled();
    void checkStill();
    void updateKeepAwake();
    // Whether the stream holds enough past the place shown for the lesson to play on.
    bool enoughToGoOn() const;
    // Where a seek to `ms` goes: the last picture rather than the very end, which has none.
    qint64 pictureAt(qint64 ms) const;

    LessonStream* m_stream;
    PlayerBackend* m_backend;
    DisplayInhibitor* m_keepAwake;
    QTimer* m_stillTimer;
    QVideoSink* m_sink = nullptr;
    Phase m_phase = Phase::Opening;
    // Since the stream's last byte.
    QElapsedTimer m_sinceBytes;
    // Since the position last moved or a picture last came.
    QElapsedTimer m_sinceMotion;
    // Since the last picture; invalid until one came after the media was last opened.
    QElapsedTimer m_sincePicture;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    // How long one picture stands, from the last frame seen.
    qint64 m_frameMs = 40;
    // The start of the last picture handed over, in ms; -1 before one, and after a seek until
    // the first of the new place.
    qint64 m_pictureMs = -1;
    // How far the place shown may run beyond that picture (the picture and the clock reach the
    // screen by different roads).
    static constexpr qint64 kClockAheadMs = 250;
    // A seek asked for before the media could seek, made once it can.
    std::optional<qint64> m_seekWhenSeekable;
    // Where the reopened media was sent, until it says it is there; its earlier pictures do not
    // count.
    std::optional<qint64> m_goingTo;
    // What the student asked for last.
    bool m_playRequested = true;
    // The stream was reaching for the service at its last change.
    bool m_wasReconnecting = false;
    // The media loaded at least once: Try again reopens it in place.
    bool m_loadedOnce = false;
    // What the last stateChanged said about waiting.
    bool m_waitingShown = false;
};
