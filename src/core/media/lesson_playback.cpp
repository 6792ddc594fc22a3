#include "core/media/lesson_playback.h"

#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/media/display_inhibitor.h"
#include "core/media/media_facility.h"

#include <QAudioOutput>
#include <QMediaTimeRange>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <utility>

namespace {

LessonPlayback::Schedule s_schedule;

[[maybe_unused]] const bool kReset =
    StaticState::add("LessonPlayback", &LessonPlayback::resetForTests);

constexpr int kStallCheckMs = 500;
constexpr int kProbeMs = 200;
// Buffering counts as waiting once no picture has come for this long.
constexpr qint64 kStillMs = 700;
// The longest single pause: later attempts come at least this often.
constexpr int kMaxDoublings = 5;

// The media backend (GStreamer and its plugins, a few hundred libraries) is loaded with the first
// player, not at start-up, so a student who never opens a video never pays for it.
QMediaPlayer* makePlayer(QObject* parent) {
    MediaFacility::ready();
    return new QMediaPlayer(parent);
}

}  // namespace

const LessonPlayback::Schedule& LessonPlayback::schedule() {
    return s_schedule;
}

void LessonPlayback::setScheduleForTests(const Schedule& schedule) {
    s_schedule = schedule;
}

void LessonPlayback::resetForTests() {
    s_schedule = Schedule{};
}

LessonPlayback::LessonPlayback(QString url, QObject* parent)
    : QObject(parent),
      m_url(std::move(url)),
      m_player(makePlayer(this)),
      m_audio(new QAudioOutput(this)),
      m_keepAwake(
          new DisplayInhibitor(Localization::text(QStringLiteral("video.keep_awake")), this)),
      m_attemptTimer(new QTimer(this)),
      m_stallTimer(new QTimer(this)),
      m_probeTimer(new QTimer(this)),
      m_probe(new QTcpSocket(this)) {
    m_player->setAudioOutput(m_audio);
    m_attemptTimer->setSingleShot(true);
    connect(m_attemptTimer, &QTimer::timeout, this, &LessonPlayback::reopen);
    m_stallTimer->setInterval(kStallCheckMs);
    connect(m_stallTimer, &QTimer::timeout, this, &LessonPlayback::checkStall);
    m_probeTimer->setInterval(kProbeMs);
    connect(m_probeTimer, &QTimer::timeout, this, &LessonPlayback::probe);
    m_probe->setProxy(QNetworkProxy::NoProxy);
    connect(m_probe, &QTcpSocket::errorOccurred, this, [this] { m_probeRefused = true; });
    connect(m_probe, &QTcpSocket::connected, this, [this] {
        m_probe->abort();
        // Only a change from refused to answering: a service that takes connections but fails
        // the stream is left to the pauses.
        if (m_reconnecting && m_attemptTimer->isActive() && m_probeRefused) {
            qCInfo(lcVideo) << "The video's address answers again";
            m_attemptTimer->stop();
            reopen();
        }
    });

    connect(m_player, &QMediaPlayer::errorOccurred, this, &LessonPlayback::onError);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &LessonPlayback::onMediaStatus);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &LessonPlayback::onPlaybackState);
    connect(m_player, &QMediaPlayer::positionChanged, this, &LessonPlayback::onPosition);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0 && ms != m_duration) {
            m_duration = ms;
            Q_EMIT durationChanged(ms);
        }
    });
    connect(m_player, &QMediaPlayer::bufferProgressChanged, this, &LessonPlayback::bufferedChanged);
    connect(m_player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable && m_resumeAt >= 0 && !m_reopening) {
            QMetaObject::invokeMethod(this, &LessonPlayback::goOn, Qt::QueuedConnection);
        } else if (seekable && m_seekOnceSeekable >= 0) {
            m_player->setPosition(std::exchange(m_seekOnceSeekable, -1));
        }
    });

    // The address goes to the player as it came; playback starts once the media has loaded.
    m_bytesAtOpen = MediaFacility::bytesReceived();
    m_player->setSource(QUrl(m_url));
    m_player->play();
    m_sinceProgress.start();
    m_sinceMotion.start();
    m_stallTimer->start();
    if (m_url.isEmpty()) {
        // Nothing will ever load, and the player reports nothing for an empty source.
        fail(QStringLiteral("no address"));
    }
}

LessonPlayback::~LessonPlayback() {
    // Silence first, then free the media; the player goes before the outputs it is bound to.
    m_keepAwake->setActive(false);
    disconnect(m_player, nullptr, this, nullptr);
    m_player->stop();
    delete m_player;
    m_player = nullptr;
}

void LessonPlayback::setVideoSink(QVideoSink* sink) {
    m_sink = sink;
    m_player->setVideoOutput(sink);
    connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // The first pictures of a reopened stream are its start, not yet the position reached.
        const qint64 frameMs = frame.startTime() < 0 ? -1 : frame.startTime() / 1000;
        if (m_resumeAt >= 0 || (m_reconnecting && frameMs >= 0 && frameMs + 1000 < m_soughtTo)) {
            return;
        }
        // The old pipeline can still hand over pictures it held after the reopen: only a stream
        // that has sent something since is back.
        if (m_reconnecting && MediaFacility::bytesReceived() == m_bytesAtReopen) {
            return;
        }
        sawProgress();
        m_sinceMotion.restart();
        const bool first = !m_framed;
        m_framed = true;
        if (m_reconnecting && !m_attemptTimer->isActive()) {
            markRecovered();
        } else if (first) {
            Q_EMIT stateChanged();
        }
    });
}

void LessonPlayback::markRecovered() {
    m_reconnecting = false;
    m_attempt = 0;
    m_probeTimer->stop();
    m_probe->abort();
    qCInfo(lcVideo) << "The video plays on after" << m_outage.elapsed() << "ms";
    Q_EMIT recovered();
    Q_EMIT stateChanged();
    updateKeepAwake();
}

bool LessonPlayback::isPlayRequested() const {
    return m_playRequested && !m_failed && !m_ended;
}

bool LessonPlayback::isWaiting() const {
    if (m_failed || m_ended) {
        return false;
    }
    if (m_reconnecting || m_resumeAt >= 0) {
        return true;
    }
    switch (m_player->mediaStatus()) {
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::StalledMedia:
            return true;
        case QMediaPlayer::BufferingMedia:
            // The media may say it is filling its buffer while pictures still flow.
            return m_playRequested && (!m_framed || m_sinceMotion.elapsed() > kStillMs);
        default:
            break;
    }
    // Loaded but not yet drawn: a slow stream may take seconds to its first picture.
    return m_sink != nullptr && !m_framed && m_player->hasVideo() && m_playRequested;
}

QList<QPair<qint64, qint64>> LessonPlayback::bufferedRanges() const {
    QList<QPair<qint64, qint64>> ranges;
    if (m_reconnecting) {
        return ranges;
    }
    // The media reports microseconds.
    for (const QMediaTimeRange::Interval& part : m_player->bufferedTimeRange().intervals()) {
        if (part.isNormal() && part.end() > part.start()) {
            ranges.append({part.start() / 1000, part.end() / 1000});
        }
    }
    return ranges;
}

void LessonPlayback::play() {
    if (m_failed) {
        retry();
        return;
    }
    m_ended = false;
    m_playRequested = true;
    m_sinceProgress.restart();
    if (!m_reconnecting && m_resumeAt < 0) {
        m_player->play();
    }
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::pause() {
    m_playRequested = false;
    if (!m_reconnecting && m_resumeAt < 0 && !m_failed) {
        m_player->pause();
    }
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::togglePlayPause() {
    if (isPlayRequested()) {
        pause();
    } else {
        play();
    }
}

void LessonPlayback::seekTo(qint64 ms) {
    qint64 target = qMax<qint64>(0, ms);
    if (m_duration > 0) {
        target = qMin(target, m_duration);
    }
    if (m_reconnecting || m_resumeAt >= 0) {
        // The reopened stream goes there once it has loaded.
        m_position = target;
        if (m_resumeAt >= 0) {
            m_resumeAt = target;
        }
        Q_EMIT positionChanged(target);
        return;
    }
    if (!m_player->isSeekable()) {
        // The player drops a seek until it knows that the media can seek (early in loading, or
        // on a slow machine): this one is made as soon as it can.
        m_seekOnceSeekable = target;
        m_position = target;
        Q_EMIT positionChanged(target);
        return;
    }
    m_seekOnceSeekable = -1;
    if (m_ended || m_player->playbackState() == QMediaPlayer::StoppedState) {
        // A stopped player draws nothing: paused, it shows the picture at the new position.
        m_ended = false;
        m_playRequested = false;
        m_player->pause();
        Q_EMIT stateChanged();
        // Leaving the end rewinds the player to the start first: the seek comes after that.
        QMetaObject::invokeMethod(
            this, [this, target] { m_player->setPosition(target); }, Qt::QueuedConnection);
    }
    m_seekPending = false;
    m_player->setPosition(target);
    m_position = target;
    Q_EMIT positionChanged(target);
}

void LessonPlayback::seekBy(qint64 deltaMs) {
    seekTo(m_position + deltaMs);
}

void LessonPlayback::changeVolume(float delta) {
    const float volume = qBound(0.0F, m_audio->volume() + delta, 1.0F);
    m_audio->setVolume(volume);
    if (delta > 0 && m_audio->isMuted()) {
        m_audio->setMuted(false);
    }
}

void LessonPlayback::toggleMute() {
    m_audio->setMuted(!m_audio->isMuted());
}

void LessonPlayback::retry() {
    if (!m_failed) {
        return;
    }
    m_failed = false;
    m_ended = false;
    m_playRequested = true;
    if (m_url.isEmpty()) {
        fail(QStringLiteral("no address"));
        return;
    }
    qCInfo(lcVideo) << "Trying the video again from" << m_position << "ms";
    if (m_loadedOnce) {
        // The media played before: a new failure is a drop like any other.
        m_reconnecting = true;
        m_attempt = 0;
        m_outage.start();
        m_probeTimer->start();
    }
    Q_EMIT stateChanged();
    reopen();
}

void LessonPlayback::onError(QMediaPlayer::Error error) {
    if (error == QMediaPlayer::NoError || m_failed) {
        return;
    }
    // A stream that sent something before it broke is worth reopening; an address that never
    // gave a byte (not found, refused from the start) or media that cannot be decoded is not.
    const bool sentBytes = MediaFacility::bytesReceived() != m_bytesAtOpen;
    if (error != QMediaPlayer::FormatError && (m_loadedOnce || m_reconnecting || sentBytes)) {
        streamBroke(m_player->errorString());
    } else {
        fail(m_player->errorString());
    }
}

void LessonPlayback::onMediaStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::BufferingMedia:
            if (status != QMediaPlayer::BufferingMedia) {
                m_loadedOnce = true;
            }
            // The old media's teardown inside reopen() reports "loaded" too: only the new one
            // counts. The player drops a seek until it knows that the new media can seek, which
            // it learns only after saying it has loaded (and it may say "buffered" before that):
            // the lesson goes on once the media can seek, or, failing that, once it has loaded.
            if (m_resumeAt >= 0 && !m_reopening &&
                (status == QMediaPlayer::LoadedMedia || m_player->isSeekable())) {
                // After the status change has run its course: a play asked for inside it is lost.
                QMetaObject::invokeMethod(this, &LessonPlayback::goOn, Qt::QueuedConnection);
            }
            break;
        case QMediaPlayer::EndOfMedia:
            m_ended = true;
            if (m_duration > 0) {
                m_position = m_duration;
                Q_EMIT positionChanged(m_position);
            }
            break;
        case QMediaPlayer::InvalidMedia:
            if (!m_failed && (m_loadedOnce || m_reconnecting)) {
                streamBroke(QStringLiteral("invalid media"));
            } else {
                fail(m_player->errorString());
            }
            break;
        default:
            break;
    }
    m_waitingShown = isWaiting();
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::goOn() {
    // Broken, reopened or failed again meanwhile, or already on its way: nothing to do here.
    if (m_resumeAt < 0 || m_reopening || m_failed || m_attemptTimer->isActive()) {
        return;
    }
    const qint64 at = m_resumeAt;
    m_resumeAt = -1;
    m_soughtTo = at;
    // Media that cannot seek starts again from the beginning.
    if (at > 0 && m_player->isSeekable()) {
        m_player->setPosition(at);
        m_seekPending = true;
    }
    if (m_playRequested) {
        m_player->play();
    }
    m_waitingShown = isWaiting();
    Q_EMIT stateChanged();
}

void LessonPlayback::onPlaybackState(QMediaPlayer::PlaybackState state) {
    // Only the student's own changes (here or straight on the player) say what they want; a stop
    // comes from the end or from a broken stream.
    if (!m_reconnecting && m_resumeAt < 0 && !m_failed && !m_reopening &&
        state != QMediaPlayer::StoppedState) {
        m_playRequested = state == QMediaPlayer::PlayingState;
        if (m_playRequested) {
            m_ended = false;
        }
    }
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::onPosition(qint64 ms) {
    // A reopened stream starts at its beginning until it has been sent back.
    if (m_resumeAt >= 0 || m_failed || ms == m_position) {
        return;
    }
    if (m_seekPending) {
        // Its start can still be reported once after the first pictures of the position reached:
        // taken as the lesson's place, it would send the next reopen back to the beginning.
        if (ms + 1000 < m_soughtTo) {
            return;
        }
        m_seekPending = false;
    }
    m_sinceMotion.restart();
    if (m_reconnecting) {
        // Without a picture to wait for, moving on from the position reached is the sign.
        if (m_sink != nullptr || m_attemptTimer->isActive() || ms <= m_position) {
            return;
        }
        markRecovered();
    }
    sawProgress();
    m_position = ms;
    Q_EMIT positionChanged(ms);
}

void LessonPlayback::streamBroke(const QString& why) {
    if (m_failed) {
        return;
    }
    if (!m_reconnecting) {
        m_reconnecting = true;
        m_attempt = 0;
        m_outage.start();
        m_probeTimer->start();
        qCInfo(lcVideo).noquote() << "The video's stream broke at" << m_position << "ms:" << why;
        Q_EMIT stateChanged();
        updateKeepAwake();
    } else if (m_attemptTimer->isActive()) {
        return;
    }
    m_resumeAt = -1;
    if (m_outage.elapsed() >= s_schedule.giveUpAfter.count()) {
        fail(why);
        return;
    }
    scheduleAttempt();
}

void LessonPlayback::scheduleAttempt() {
    const auto pause = s_schedule.firstPause * (1LL << qMin(m_attempt, kMaxDoublings));
    ++m_attempt;
    m_probeRefused = false;
    m_attemptTimer->start(pause);
}

void LessonPlayback::reopen() {
    if (m_failed) {
        return;
    }
    m_resumeAt = m_position;
    m_seekPending = false;
    // A seek still waiting is already in m_position, where the reopened stream goes.
    m_seekOnceSeekable = -1;
    m_bytesAtReopen = MediaFacility::bytesReceived();
    m_framed = false;
    m_reopening = true;
    // A new source: the old pipeline and its broken connection go.
    m_player->setSource(QUrl());
    m_player->setSource(QUrl(m_url));
    // Paused until it is back at the position reached, so the start is never heard.
    m_player->pause();
    m_reopening = false;
    m_sinceProgress.restart();
}

void LessonPlayback::fail(const QString& why) {
    if (m_failed) {
        return;
    }
    m_failed = true;
    m_reconnecting = false;
    m_resumeAt = -1;
    m_attemptTimer->stop();
    m_probeTimer->stop();
    m_probe->abort();
    qCInfo(lcVideo).noquote() << "The video cannot be played:" << why;
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::sawProgress() {
    m_sinceProgress.restart();
}

void LessonPlayback::checkStall() {
    // Waiting can begin without any event: pictures simply stop coming.
    if (isWaiting() != m_waitingShown) {
        m_waitingShown = !m_waitingShown;
        Q_EMIT stateChanged();
    }
    // Bytes still coming in, however slowly, are not a stall.
    const quint64 bytes = MediaFacility::bytesReceived();
    if (bytes != m_bytesSeen) {
        m_bytesSeen = bytes;
        sawProgress();
    }
    // Only a stream that should be moving: not paused, not at the end, not between attempts.
    if (m_failed || m_ended || !m_playRequested || m_attemptTimer->isActive() ||
        !(m_loadedOnce || m_reconnecting) ||
        m_sinceProgress.elapsed() < s_schedule.stallAfter.count()) {
        return;
    }
    if (m_player->playbackState() == QMediaPlayer::PausedState && !m_reconnecting &&
        m_resumeAt < 0) {
        return;
    }
    m_sinceProgress.restart();
    streamBroke(QStringLiteral("no data for a while"));
}

void LessonPlayback::probe() {
    if (!m_attemptTimer->isActive()) {
        return;
    }
    if (m_probe->state() != QAbstractSocket::UnconnectedState) {
        // Still no answer after a tick counts as not answering; the attempt goes on by itself.
        m_probeRefused = m_probeRefused || m_probe->state() == QAbstractSocket::ConnectingState ||
                         m_probe->state() == QAbstractSocket::HostLookupState;
        return;
    }
    const QUrl address(m_url);
    if (address.host().isEmpty()) {
        return;
    }
    const int port = address.port(address.scheme() == QStringLiteral("http") ? 80 : 443);
    m_probe->connectToHost(address.host(), static_cast<quint16>(port));
}

void LessonPlayback::updateKeepAwake() {
    const bool playing =
        m_player != nullptr && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_keepAwake->setActive(!m_failed && !m_ended && m_playRequested && (playing || m_reconnecting));
}
