#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QVideoSink;

// The media player under a lesson's playback, as LessonPlayback needs it and nothing more: one
// source, its picture, play, pause, stop and seek, speed and sound, and what the media reports
// about itself. Only LessonPlayback drives it; others may read it.
class PlayerBackend : public QObject {
    Q_OBJECT

public:
    // What the player does.
    enum class State { Stopped, Playing, Paused };
    Q_ENUM(State)
    // What the player knows about its media.
    enum class Status {
        NoMedia,
        Loading,
        Loaded,
        Stalled,
        Buffering,
        Buffered,
        EndOfMedia,
        Invalid
    };
    Q_ENUM(Status)
    // Why the media could not be played on.
    enum class Error { None, Resource, Format, Network, AccessDenied };
    Q_ENUM(Error)

    using QObject::QObject;
    ~PlayerBackend() override;

    // Whether media can be played on this machine at all.
    virtual bool isAvailable() const = 0;

    virtual void setSource(const QUrl& source) = 0;
    virtual QUrl source() const = 0;
    // Where the pictures go; null for nowhere.
    virtual void setVideoSink(QVideoSink* sink) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;

    virtual State state() const = 0;
    virtual Status status() const = 0;
    virtual Error error() const = 0;
    virtual QString errorText() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isSeekable() const = 0;
    virtual bool hasVideo() const = 0;
    // How full the player's buffer is, 0 to 1.
    virtual float bufferProgress() const = 0;
    // The stretches of the media held, in ms, as the media reports them (often none).
    virtual QList<QPair<qint64, qint64>> bufferedRanges() const = 0;

    virtual qreal rate() const = 0;
    virtual void setRate(qreal rate) = 0;
    // 0 to 1, kept while muted.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;

Q_SIGNALS:
    void stateChanged(PlayerBackend::State state);
    void statusChanged(PlayerBackend::Status status);
    void errorOccurred(PlayerBackend::Error error);
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void seekableChanged(bool seekable);
    void bufferProgressChanged(float progress);
    void rateChanged(qreal rate);
    void volumeChanged();
};
