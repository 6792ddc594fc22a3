#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMediaPlayer>
#include <QObject>
#include <QPair>
#include <QString>
#include <chrono>

class DisplayInhibitor;
class QAudioOutput;
class QTcpSocket;
class QTimer;
class QVideoSink;

// The playback of one lesson's video: owns the media player and its audio output, keeps the
// position reached, holds the display awake while the lesson plays and brings a dropped stream
// back. The player panel draws it; the control bar and the desktop's media controls read and
// drive it. Everything runs on the user-interface thread.
//
// A stream that breaks after the media has loaded (a closed, reset or refused connection, a name
// that no longer resolves, or a stream that stalls: no byte, no picture and no movement for a
// while) is reopened at the same address and sought
// back to the position reached, after pauses that double from one second, for about a minute;
// the lesson counts as waiting meanwhile. During a pause the address is probed with a bare
// connection a few times a second, so that a service that was refusing and answers again is used
// at once rather than after the rest of the pause. When that time is up, or the media cannot be
// played at all, the playback has failed; retry() reopens it at the position reached.
class LessonPlayback : public QObject {
    Q_OBJECT

public:
    explicit LessonPlayback(QString url, QObject* parent = nullptr);
    // Silences and frees the media at once.
    ~LessonPlayback() override;

    QString url() const { return m_url; }
    QMediaPlayer* player() const { return m_player; }
    QAudioOutput* audioOutput() const { return m_audio; }
    DisplayInhibitor* displayInhibitor() const { return m_keepAwake; }

    // Whether the student wants the lesson to play (what the play/pause control shows): false
    // once paused, ended or failed.
    bool isPlayRequested() const;
    // Loading, buffering, stalled or reconnecting: nothing new can be shown yet.
    bool isWaiting() const;
    bool isReconnecting() const { return m_reconnecting; }
    bool hasFailed() const { return m_failed; }
    bool hasEnded() const { return m_ended; }
    // The position reached, kept while the stream is reopened.
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    // The stretches of the media held in memory, in ms, as the media reports them (often none).
    QList<QPair<qint64, qint64>> bufferedRanges() const;

    void play();
    void pause();
    void togglePlayPause();
    // Also after the end: the picture at `ms` is shown and play goes on from there.
    void seekTo(qint64 ms);
    void seekBy(qint64 deltaMs);
    void changeVolume(float delta);
    void toggleMute();
    // Reopens the media at the position reached and plays it.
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
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void bufferedChanged();
    // The stream came back after a drop and plays on.
    void recovered();

private:
    void onError(QMediaPlayer::Error error);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    // Sends the reopened media back to the position reached and plays it if wanted.
    void goOn();
    void onPlaybackState(QMediaPlayer::PlaybackState state);
    void onPosition(qint64 ms);
    void streamBroke(const QString& why);
    void scheduleAttempt();
    void reopen();
    void fail(const QString& why);
    void sawProgress();
    void markRecovered();
    void checkStall();
    void updateKeepAwake();
    void probe();

    QString m_url;
    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    DisplayInhibitor* m_keepAwake;
    QTimer* m_attemptTimer;
    QTimer* m_stallTimer;
    QTimer* m_probeTimer;
    QTcpSocket* m_probe;
    QVideoSink* m_sink = nullptr;
    QElapsedTimer m_outage;
    QElapsedTimer m_sinceProgress;
    // Since the position last moved or a picture last came.
    QElapsedTimer m_sinceMotion;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    // Where a reopened stream goes once it has loaded; -1 for nowhere.
    qint64 m_resumeAt = -1;
    // A seek asked for before the media could seek, made once it can; -1 for none.
    qint64 m_seekOnceSeekable = -1;
    // Where the last reopened stream was sent; its earlier pictures do not count.
    qint64 m_soughtTo = 0;
    // The reopened stream was sent back to m_soughtTo and has not yet said it is there.
    bool m_seekPending = false;
    // The network sources' byte count at the last look.
    quint64 m_bytesSeen = 0;
    // The byte count when the media was first opened.
    quint64 m_bytesAtOpen = 0;
    // What had come in when the stream was last reopened.
    quint64 m_bytesAtReopen = 0;
    int m_attempt = 0;
    bool m_playRequested = true;
    bool m_loadedOnce = false;
    bool m_reconnecting = false;
    bool m_reopening = false;
    bool m_failed = false;
    bool m_ended = false;
    // A picture has arrived since the media was last opened.
    bool m_framed = false;
    // A probe was refused (or got no answer) during the current pause.
    bool m_probeRefused = false;
    // What the last stateChanged said about waiting.
    bool m_waitingShown = false;
};
