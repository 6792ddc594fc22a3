#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>
#include <optional>

class DisplayInhibitor;
class PlayerBackend;
class QTcpSocket;
class QTimer;
class QVideoFrame;
class QVideoSink;

// The playback of one lesson's video, and the only code that talks to its player: play, pause,
// seek, stop, speed, volume and mute, and what the controls show. It keeps the position reached,
// holds the display awake while the lesson plays and brings a dropped stream back. The video
// screen owns it; the player panel draws it; the control bar and the desktop's media controls
// read and drive it. Everything runs on the user-interface thread.
//
// A stream that breaks after the media has loaded (a closed, reset or refused connection, a name
// that no longer resolves, or a stream that stalls: no byte, no picture and no movement for a
// while) is reopened at the same address and sought back to the position reached, after pauses
// that double from one second, for about a minute; the lesson counts as waiting meanwhile. During
// a pause the address is probed with a bare connection a few times a second, so that a service
// that was refusing and answers again is used at once rather than after the rest of the pause.
// When that time is up, or the media cannot be played at all, the playback has failed; retry()
// reopens it at the position reached.
class LessonPlayback : public QObject {
    Q_OBJECT

public:
    // Where the lesson is; one at a time, changed only through setPhase().
    enum class Phase {
        // Opened and not loaded yet: nothing has been shown.
        Opening,
        // Loaded: it plays or stands paused as the student asks (it may still buffer).
        Ready,
        // Played to its end; play or a seek leaves it.
        Ended,
        // The stream dropped: the next attempt to reopen it waits for its pause to end.
        Broken,
        // Reopened and loading, paused: it goes back to the position reached once it can.
        Reopening,
        // Sent back to the position reached: its first new picture ends the outage.
        Resuming,
        // Cannot be played; retry() (Try again) opens it again.
        Failed,
    };
    Q_ENUM(Phase)

    // The playback speeds offered, slowest first.
    static constexpr qreal kSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    static QList<qreal> speeds();

    explicit LessonPlayback(const QString& source, QObject* parent = nullptr);
    // Silences and frees the media at once.
    ~LessonPlayback() override;

    Phase phase() const { return m_phase; }
    // For reading only (tests, measurements): everything that drives the player goes through here.
    const PlayerBackend* backend() const { return m_backend; }
    DisplayInhibitor* displayInhibitor() const { return m_keepAwake; }

    // Whether the student wants the lesson to play (what the play/pause control shows): false
    // once paused, ended or failed.
    bool isPlayRequested() const;
    // Whether the player is playing now (not paused, stopped or failed).
    bool isPlaying() const;
    // Stopped: back at the start, nothing shown.
    bool isStopped() const;
    // Loading, buffering, stalled or reconnecting: nothing new can be shown yet.
    bool isWaiting() const;
    bool isReconnecting() const;
    bool hasFailed() const { return m_phase == Phase::Failed; }
    bool hasEnded() const { return m_phase == Phase::Ended; }
    bool isSeekable() const;
    // The position reached, kept while the stream is reopened.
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
    // Opens the media again at the position reached and plays it.
    void retry();
    // Where the picture goes; each new frame also counts as a sign of life of the stream.
    void setVideoSink(QVideoSink* sink);

    // The first pause between attempts (doubling after each), how long a dropped stream is tried
    // for, and how long a playing stream may go without any sign of life before it counts as
    // dropped. Tests shorten them; reset by StaticState.
    struct Schedule {
        std::chrono::milliseconds firstPause{1000};
        std::chrono::milliseconds giveUpAfter{60000};
        std::chrono::milliseconds stallAfter{15000};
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
    void durationChanged(qint64 ms);
    void bufferedChanged();
    void speedChanged();
    void volumeChanged();
    void seekableChanged();
    // The stream came back after a drop and plays on.
    void recovered();

private:
    // The one way from phase to phase, with what entering and leaving each one does.
    void setPhase(Phase next, const QString& why = QString());
    bool inOutage() const;

    void open();
    void onError();
    void onStatus();
    void onFrame(const QVideoFrame& frame);
    // Sends the reopened media back to the position reached and plays it if wanted.
    void goOn();
    void onPlayerState();
    void onPosition(qint64 ms);
    void onSeekable(bool seekable);
    void streamBroke(const QString& why);
    void reopen();
    void fail(const QString& why);
    void checkStall();
    void updateKeepAwake();
    void probe();
    void onProbeConnected();
    // Where a seek to `ms` goes: the last picture rather than the very end, which has none.
    qint64 pictureAt(qint64 ms) const;

    QString m_source;
    PlayerBackend* m_backend;
    DisplayInhibitor* m_keepAwake;
    QTimer* m_attemptTimer;
    QTimer* m_stallTimer;
    QTimer* m_probeTimer;
    QTcpSocket* m_probe;
    QVideoSink* m_sink = nullptr;
    Phase m_phase = Phase::Opening;
    QElapsedTimer m_outage;
    QElapsedTimer m_sinceProgress;
    // Since the position last moved or a picture last came.
    QElapsedTimer m_sinceMotion;
    // Since the last picture; invalid until one came after the media was last opened.
    QElapsedTimer m_sincePicture;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    // How long one picture stands, from the last frame seen.
    qint64 m_frameMs = 40;
    // A seek asked for before the media could seek, made once it can.
    std::optional<qint64> m_seekWhenSeekable;
    // Where the reopened stream was sent, until it says it is there.
    std::optional<qint64> m_goingTo;
    // Where the last reopened stream was sent; its earlier pictures do not count.
    qint64 m_soughtTo = 0;
    // The network sources' byte count at the last look, when the media was last opened and when
    // the stream was last reopened.
    quint64 m_bytesSeen = 0;
    quint64 m_bytesAtOpen = 0;
    quint64 m_bytesAtReopen = 0;
    int m_attempt = 0;
    // What the student asked for last.
    bool m_playRequested = true;
    // The media loaded at least once: a later failure is a drop, and Try again reopens in place.
    bool m_loadedOnce = false;
    // A probe was refused (or got no answer) during the current pause.
    bool m_probeRefused = false;
    // What the last stateChanged said about waiting.
    bool m_waitingShown = false;
};
