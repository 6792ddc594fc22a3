#pragma once

#include "core/media/player_backend.h"

class QAudioOutput;
class QMediaPlayer;

// The lesson's player on Qt Multimedia: a QMediaPlayer and its audio output, made with the
// media backend readied first (MediaFacility::ready()).
class QtPlayerBackend : public PlayerBackend {
    Q_OBJECT

public:
    explicit QtPlayerBackend(QObject* parent = nullptr);
    // Silences and frees the media at once; the player goes before the outputs it is bound to.
    ~QtPlayerBackend() override;

    bool isAvailable() const override;
    void setSource(const QUrl& source) override;
    QUrl source() const override;
    void setVideoSink(QVideoSink* sink) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    State state() const override;
    Status status() const override;
    Error error() const override;
    QString errorText() const override;
    qint64 position() const override;
    qint64 duration() const override;
    bool isSeekable() const override;
    bool hasVideo() const override;
    float bufferProgress() const override;
    QList<QPair<qint64, qint64>> bufferedRanges() const override;
    qreal rate() const override;
    void setRate(qreal rate) override;
    float volume() const override;
    void setVolume(float volume) override;
    bool isMuted() const override;
    void setMuted(bool muted) override;

private:
    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
};
