/*
 * Adapts one QMediaPlayer and its own QAudioOutput to the PlayerBackend interface. Commands and
 * queries pass straight through to the player or the audio output; only the playback state, media
 * status and error enums are translated, by three mapping functions that serve both the getters
 * and the signals the constructor relays. Position, duration, seekability, buffer progress and
 * rate signals are forwarded unchanged, so times stay in milliseconds; buffered ranges are the one
 * place where microseconds are converted. The media facility is readied before the player exists,
 * and the destructor deletes the player itself before the audio output goes with the other
 * children.
 */
#include "core/media/qt_player_backend.h"

#include "core/media/media_facility.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMediaTimeRange>
#include <QVideoSink>

namespace {

// StoppedState, and any value the switch does not name, becomes Stopped. The getter state() and
// the relayed stateChanged signal both use this, so they always agree.
PlayerBackend::State stateOf(QMediaPlayer::PlaybackState state) {
    switch (state) {
        case QMediaPlayer::PlayingState:
            return PlayerBackend::State::Playing;
        case QMediaPlayer::PausedState:
            return PlayerBackend::State::Paused;
        case QMediaPlayer::StoppedState:
            break;
    }
    return PlayerBackend::State::Stopped;
}

// Each Qt status maps one to one. NoMedia, and any value the switch does not list, falls through
// to Status::NoMedia.
PlayerBackend::Status statusOf(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadingMedia:
            return PlayerBackend::Status::Loading;
        case QMediaPlayer::LoadedMedia:
            return PlayerBackend::Status::Loaded;
        case QMediaPlayer::StalledMedia:
            return PlayerBackend::Status::Stalled;
        case QMediaPlayer::BufferingMedia:
            return PlayerBackend::Status::Buffering;
        case QMediaPlayer::BufferedMedia:
            return PlayerBackend::Status::Buffered;
        case QMediaPlayer::EndOfMedia:
            return PlayerBackend::Status::EndOfMedia;
        case QMediaPlayer::InvalidMedia:
            return PlayerBackend::Status::Invalid;
        case QMediaPlayer::NoMedia:
            break;
    }
    return PlayerBackend::Status::NoMedia;
}

// NoError, and any error kind the switch does not list, ends as Error::None, so a caller never
// sees an unmapped value.
PlayerBackend::Error errorOf(QMediaPlayer::Error error) {
    switch (error) {
        case QMediaPlayer::ResourceError:
            return PlayerBackend::Error::Resource;
        case QMediaPlayer::FormatError:
            return PlayerBackend::Error::Format;
        case QMediaPlayer::NetworkError:
            return PlayerBackend::Error::Network;
        case QMediaPlayer::AccessDeniedError:
            return PlayerBackend::Error::AccessDenied;
        case QMediaPlayer::NoError:
            break;
    }
    return PlayerBackend::Error::None;
}

// The media backend (GStreamer and its plugins, a few hundred libraries) is loaded with the first
// player, not at start-up, so a student who never opens a video never pays for it.
QMediaPlayer* makePlayer(QObject* parent) {
    // This must run before the QMediaPlayer is constructed, which is why it sits inside the same
    // helper the initializer list calls.
    MediaFacility::ready();
    return new QMediaPlayer(parent);
}

}  // namespace

// m_player is initialised before m_audio, so makePlayer readies the facility first. Both are
// children of this object.
QtPlayerBackend::QtPlayerBackend(QObject* parent)
    : PlayerBackend(parent), m_player(makePlayer(this)), m_audio(new QAudioOutput(this)) {
    m_player->setAudioOutput(m_audio);
    // Enum-carrying signals go through lambdas so listeners receive PlayerBackend's own enums. All
    // other signals are connected directly.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { Q_EMIT stateChanged(stateOf(state)); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { Q_EMIT statusChanged(statusOf(status)); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error) { Q_EMIT errorOccurred(errorOf(error)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, &PlayerBackend::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &PlayerBackend::durationChanged);
    connect(m_player, &QMediaPlayer::seekableChanged, this, &PlayerBackend::seekableChanged);
    connect(m_player, &QMediaPlayer::bufferProgressChanged, this,
            &PlayerBackend::bufferProgressChanged);
    connect(m_player, &QMediaPlayer::playbackRateChanged, this, &PlayerBackend::rateChanged);
    // A volume change and a mute toggle both raise the same volumeChanged signal. A listener
    // therefore has to reread volume() and isMuted().
    connect(m_audio, &QAudioOutput::volumeChanged, this, &PlayerBackend::volumeChanged);
    connect(m_audio, &QAudioOutput::mutedChanged, this, &PlayerBackend::volumeChanged);
}

QtPlayerBackend::~QtPlayerBackend() {
    // The connections are cut first so that stop() and the deletion below emit nothing into an
    // object that is already being torn down.
    disconnect(m_player, nullptr, this, nullptr);
    disconnect(m_audio, nullptr, this, nullptr);
    m_player->stop();
    // The player is deleted here explicitly. The audio output is a QObject child and is only
    // deleted afterwards, by QObject's own destructor.
    delete m_player;
    m_player = nullptr;
}

bool QtPlayerBackend::isAvailable() const {
    return m_player->isAvailable();
}

void QtPlayerBackend::setSource(const QUrl& source) {
    m_player->setSource(source);
}

QUrl QtPlayerBackend::source() const {
    return m_player->source();
}

void QtPlayerBackend::setVideoSink(QVideoSink* sink) {
    m_player->setVideoOutput(sink);
}

void QtPlayerBackend::play() {
    m_player->play();
}

void QtPlayerBackend::pause() {
    m_player->pause();
}

void QtPlayerBackend::stop() {
    m_player->stop();
}

void QtPlayerBackend::setPosition(qint64 ms) {
    m_player->setPosition(ms);
}

PlayerBackend::State QtPlayerBackend::state() const {
    return stateOf(m_player->playbackState());
}

PlayerBackend::Status QtPlayerBackend::status() const {
    return statusOf(m_player->mediaStatus());
}

PlayerBackend::Error QtPlayerBackend::error() const {
    return errorOf(m_player->error());
}

QString QtPlayerBackend::errorText() const {
    return m_player->errorString();
}

qint64 QtPlayerBackend::position() const {
    return m_player->position();
}

qint64 QtPlayerBackend::duration() const {
    return m_player->duration();
}

bool QtPlayerBackend::isSeekable() const {
    return m_player->isSeekable();
}

bool QtPlayerBackend::hasVideo() const {
    return m_player->hasVideo();
}

float QtPlayerBackend::bufferProgress() const {
    return m_player->bufferProgress();
}

QList<QPair<qint64, qint64>> QtPlayerBackend::bufferedRanges() const {
    QList<QPair<qint64, qint64>> ranges;
    // The media reports microseconds.
    for (const QMediaTimeRange::Interval& part : m_player->bufferedTimeRange().intervals()) {
        // Reversed intervals (not normal) and zero-length ones are skipped. For example,
        // 1,500,000–4,250,999 µs becomes 1500–4250 ms through integer division, which truncates.
        if (part.isNormal() && part.end() > part.start()) {
            ranges.append({part.start() / 1000, part.end() / 1000});
        }
    }
    return ranges;
}

qreal QtPlayerBackend::rate() const {
    return m_player->playbackRate();
}

void QtPlayerBackend::setRate(qreal rate) {
    m_player->setPlaybackRate(rate);
}

float QtPlayerBackend::volume() const {
    return m_audio->volume();
}

void QtPlayerBackend::setVolume(float volume) {
    m_audio->setVolume(volume);
}

bool QtPlayerBackend::isMuted() const {
    return m_audio->isMuted();
}

void QtPlayerBackend::setMuted(bool muted) {
    m_audio->setMuted(muted);
}
