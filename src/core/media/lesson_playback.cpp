#include "core/media/lesson_playback.h"

#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/media/display_inhibitor.h"
#include "core/media/media_facility.h"
#include "core/media/qt_player_backend.h"

#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

LessonPlayback::Schedule s_schedule;

[[maybe_unused]] const bool kLessonPlaybackResetRegistered =
    StaticState::add("LessonPlayback", &LessonPlayback::resetForTests);

constexpr int kStallCheckMs = 500;
constexpr int kProbeMs = 200;
// Buffering counts as waiting once no picture has come for this long.
constexpr qint64 kStillMs = 700;
// The longest single pause: later attempts come at least this often.
constexpr int kMaxDoublings = 5;
// Volume steps land on whole hundredths, as the volume slider shows them.
constexpr float kVolumeGrain = 100.0F;

}  // namespace

QList<qreal> LessonPlayback::speeds() {
    return QList<qreal>(std::begin(kSpeeds), std::end(kSpeeds));
}

const LessonPlayback::Schedule& LessonPlayback::schedule() {
    return s_schedule;
}

void LessonPlayback::setScheduleForTests(const Schedule& schedule) {
    s_schedule = schedule;
}

void LessonPlayback::resetForTests() {
    s_schedule = Schedule{};
}

LessonPlayback::LessonPlayback(const QString& source, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_backend(new QtPlayerBackend(this)),
      m_keepAwake(
          new DisplayInhibitor(Localization::text(QStringLiteral("video.keep_awake")), this)),
      m_attemptTimer(new QTimer(this)),
      m_stallTimer(new QTimer(this)),
      m_probeTimer(new QTimer(this)),
      m_probe(new QTcpSocket(this)) {
    m_attemptTimer->setSingleShot(true);
    connect(m_attemptTimer, &QTimer::timeout, this, &LessonPlayback::reopen);
    m_stallTimer->setInterval(kStallCheckMs);
    connect(m_stallTimer, &QTimer::timeout, this, &LessonPlayback::checkStall);
    m_probeTimer->setInterval(kProbeMs);
    connect(m_probeTimer, &QTimer::timeout, this, &LessonPlayback::probe);
    m_probe->setProxy(QNetworkProxy::NoProxy);
    connect(m_probe, &QTcpSocket::errorOccurred, this, [this] { m_probeRefused = true; });
    connect(m_probe, &QTcpSocket::connected, this, &LessonPlayback::onProbeConnected);

    connect(m_backend, &PlayerBackend::errorOccurred, this, &LessonPlayback::onError);
    connect(m_backend, &PlayerBackend::statusChanged, this, &LessonPlayback::onStatus);
    connect(m_backend, &PlayerBackend::stateChanged, this, &LessonPlayback::onPlayerState);
    connect(m_backend, &PlayerBackend::positionChanged, this, &LessonPlayback::onPosition);
    connect(m_backend, &PlayerBackend::durationChanged, this, [this](qint64 ms) {
        if (ms > 0 && ms != m_duration) {
            m_duration = ms;
            Q_EMIT durationChanged(ms);
        }
    });
    connect(m_backend, &PlayerBackend::seekableChanged, this, &LessonPlayback::onSeekable);
    connect(m_backend, &PlayerBackend::bufferProgressChanged, this,
            &LessonPlayback::bufferedChanged);
    connect(m_backend, &PlayerBackend::rateChanged, this, &LessonPlayback::speedChanged);
    connect(m_backend, &PlayerBackend::volumeChanged, this, &LessonPlayback::volumeChanged);
    open();
}

LessonPlayback::~LessonPlayback() {
    // Silence first, then free the media. Nothing it reports on the way out counts.
    m_keepAwake->setActive(false);
    if (m_sink != nullptr) {
        disconnect(m_sink, nullptr, this, nullptr);
    }
    disconnect(m_backend, nullptr, this, nullptr);
    delete m_backend;
    m_backend = nullptr;
}

void LessonPlayback::open() {
    // The address goes to the player as it came; playback starts once the media has loaded.
    m_bytesAtOpen = MediaFacility::bytesReceived();
    m_sincePicture.invalidate();
    m_backend->setSource(QUrl(m_source));
    m_backend->play();
    m_sinceProgress.start();
    m_sinceMotion.start();
    m_stallTimer->start();
    if (m_source.isEmpty()) {
        // Nothing will ever load, and the player reports nothing for an empty source.
        fail(QStringLiteral("no address"));
    }
}

bool LessonPlayback::inOutage() const {
    return m_phase == Phase::Broken || m_phase == Phase::Reopening || m_phase == Phase::Resuming;
}

void LessonPlayback::setPhase(Phase next, const QString& why) {
    const bool wasOut = inOutage();
    m_phase = next;
    const bool out = inOutage();
    if (!wasOut && out) {
        m_attempt = 0;
        m_outage.start();
        m_probeTimer->start();
        if (!why.isEmpty()) {
            qCInfo(lcVideo).noquote()
                << "The video's stream broke at" << m_position << "ms:" << why;
        }
    } else if (wasOut && !out) {
        m_attemptTimer->stop();
        m_probeTimer->stop();
        m_probe->abort();
        m_attempt = 0;
        if (next == Phase::Ready) {
            qCInfo(lcVideo) << "The video plays on after" << m_outage.elapsed() << "ms";
            Q_EMIT recovered();
        }
    }
    if (next == Phase::Failed) {
        qCInfo(lcVideo).noquote() << "The video cannot be played:" << why;
    } else if (next == Phase::Ended && m_duration > 0 && m_position != m_duration) {
        m_position = m_duration;
        Q_EMIT positionChanged(m_position);
    }
    m_waitingShown = isWaiting();
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::setVideoSink(QVideoSink* sink) {
    if (m_sink != nullptr) {
        disconnect(m_sink, nullptr, this, nullptr);
    }
    m_sink = sink;
    m_backend->setVideoSink(sink);
    if (sink != nullptr) {
        connect(sink, &QVideoSink::videoFrameChanged, this, &LessonPlayback::onFrame);
    }
}

void LessonPlayback::onFrame(const QVideoFrame& frame) {
    const qint64 frameMs = frame.startTime() < 0 ? -1 : frame.startTime() / 1000;
    if (frameMs >= 0 && frame.endTime() > frame.startTime()) {
        m_frameMs = qBound(qint64(1), (frame.endTime() - frame.startTime()) / 1000, qint64(1000));
    }
    // The first pictures of a reopened stream are its start, not yet the position reached.
    if (m_phase == Phase::Reopening ||
        (inOutage() && frameMs >= 0 && frameMs + 1000 < m_soughtTo)) {
        return;
    }
    // The old pipeline can still hand over pictures it held after the reopen: only a stream
    // that has sent something since is back.
    if (inOutage() && MediaFacility::bytesReceived() == m_bytesAtReopen) {
        return;
    }
    m_sinceProgress.restart();
    m_sinceMotion.restart();
    const bool first = !m_sincePicture.isValid();
    m_sincePicture.start();
    if (m_phase == Phase::Resuming) {
        setPhase(Phase::Ready);
    } else if (first) {
        Q_EMIT stateChanged();
    }
}

bool LessonPlayback::isPlayRequested() const {
    return m_playRequested && m_phase != Phase::Failed && m_phase != Phase::Ended;
}

bool LessonPlayback::isPlaying() const {
    return m_backend->state() == PlayerBackend::State::Playing && m_phase != Phase::Failed;
}

bool LessonPlayback::isStopped() const {
    return m_backend->state() == PlayerBackend::State::Stopped;
}

bool LessonPlayback::isReconnecting() const {
    return inOutage();
}

bool LessonPlayback::isSeekable() const {
    return m_backend->isSeekable();
}

bool LessonPlayback::isWaiting() const {
    switch (m_phase) {
        case Phase::Failed:
        case Phase::Ended:
            return false;
        case Phase::Broken:
        case Phase::Reopening:
        case Phase::Resuming:
            return true;
        case Phase::Opening:
        case Phase::Ready:
            break;
    }
    switch (m_backend->status()) {
        case PlayerBackend::Status::Loading:
        case PlayerBackend::Status::Stalled:
            return true;
        case PlayerBackend::Status::Buffering:
            // The media may say it is filling its buffer while pictures still flow.
            return m_playRequested &&
                   (!m_sincePicture.isValid() || m_sinceMotion.elapsed() > kStillMs);
        default:
            break;
    }
    // Loaded but not yet drawn: a slow stream may take seconds to its first picture.
    return m_sink != nullptr && !m_sincePicture.isValid() && m_backend->hasVideo() &&
           m_playRequested;
}

QList<QPair<qint64, qint64>> LessonPlayback::bufferedRanges() const {
    if (inOutage()) {
        return {};
    }
    return m_backend->bufferedRanges();
}

qreal LessonPlayback::speed() const {
    return m_backend->rate();
}

void LessonPlayback::setSpeed(qreal speed) {
    m_backend->setRate(speed);
}

float LessonPlayback::volume() const {
    return m_backend->volume();
}

bool LessonPlayback::isMuted() const {
    return m_backend->isMuted();
}

float LessonPlayback::heardVolume() const {
    return isMuted() ? 0.0F : volume();
}

void LessonPlayback::setVolume(float volume) {
    if (volume <= 0.0F) {
        setMuted(true);
        return;
    }
    m_backend->setVolume(qMin(volume, 1.0F));
    m_backend->setMuted(false);
}

void LessonPlayback::changeVolume(float delta) {
    // Up from a muted lesson gives its sound back a step louder; down from it stays silent.
    const float from = delta > 0 ? volume() : heardVolume();
    setVolume(std::round((from + delta) * kVolumeGrain) / kVolumeGrain);
}

void LessonPlayback::setMuted(bool muted) {
    m_backend->setMuted(muted);
}

void LessonPlayback::toggleMute() {
    setMuted(!isMuted());
}

void LessonPlayback::play() {
    if (m_phase == Phase::Failed) {
        retry();
        return;
    }
    m_playRequested = true;
    m_sinceProgress.restart();
    if (!inOutage()) {
        m_backend->play();
    }
    if (m_phase == Phase::Ended) {
        setPhase(Phase::Ready);
    } else {
        Q_EMIT stateChanged();
        updateKeepAwake();
    }
}

void LessonPlayback::pause() {
    m_playRequested = false;
    if (!inOutage() && m_phase != Phase::Failed) {
        m_backend->pause();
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

void LessonPlayback::stop() {
    pause();
    if (!inOutage() && m_phase != Phase::Failed) {
        m_backend->stop();
    }
}

qint64 LessonPlayback::pictureAt(qint64 ms) const {
    // The very end of the media holds no picture: a seek there would leave the old one standing.
    if (m_duration > 0 && ms > m_duration - m_frameMs) {
        return qMax<qint64>(0, m_duration - m_frameMs);
    }
    return ms;
}

void LessonPlayback::seekTo(qint64 ms) {
    qint64 target = qMax<qint64>(0, ms);
    if (m_duration > 0) {
        target = qMin(target, m_duration);
    }
    if (inOutage()) {
        // The reopened stream goes there once it has loaded.
        m_position = target;
        Q_EMIT positionChanged(target);
        return;
    }
    if (!m_backend->isSeekable()) {
        // The player drops a seek until it knows that the media can seek (early in loading, or
        // on a slow machine): this one is made as soon as it can.
        m_seekWhenSeekable = target;
        m_position = target;
        Q_EMIT positionChanged(target);
        return;
    }
    m_seekWhenSeekable.reset();
    m_goingTo.reset();
    const qint64 at = pictureAt(target);
    if (m_phase == Phase::Ended || m_backend->state() == PlayerBackend::State::Stopped) {
        // A stopped player draws nothing: paused, it shows the picture at the new position.
        m_playRequested = false;
        m_backend->pause();
        if (m_phase == Phase::Ended) {
            setPhase(Phase::Ready);
        } else {
            Q_EMIT stateChanged();
        }
        // Leaving the end rewinds the player to the start first: the seek comes after that.
        QMetaObject::invokeMethod(
            this, [this, at] { m_backend->setPosition(at); }, Qt::QueuedConnection);
    }
    m_backend->setPosition(at);
    m_position = target;
    Q_EMIT positionChanged(target);
}

void LessonPlayback::seekBy(qint64 deltaMs) {
    seekTo(m_position + deltaMs);
}

void LessonPlayback::retry() {
    if (m_phase != Phase::Failed) {
        return;
    }
    m_playRequested = true;
    if (m_source.isEmpty()) {
        qCInfo(lcVideo) << "The video cannot be played: no address";
        Q_EMIT stateChanged();
        return;
    }
    qCInfo(lcVideo) << "Trying the video again from" << m_position << "ms";
    if (m_loadedOnce) {
        // The media played before: a new failure is a drop like any other.
        reopen();
        return;
    }
    if (m_position > 0) {
        m_seekWhenSeekable = m_position;
    }
    setPhase(Phase::Opening);
    {
        const QSignalBlocker quiet(m_backend);
        m_backend->setSource(QUrl());
    }
    open();
}

void LessonPlayback::onError() {
    const PlayerBackend::Error error = m_backend->error();
    if (error == PlayerBackend::Error::None || m_phase == Phase::Failed) {
        return;
    }
    // A stream that sent something before it broke is worth reopening; an address that never
    // gave a byte (not found, refused from the start) or media that cannot be decoded is not.
    const bool sentBytes = MediaFacility::bytesReceived() != m_bytesAtOpen;
    if (error != PlayerBackend::Error::Format && (m_loadedOnce || inOutage() || sentBytes)) {
        streamBroke(m_backend->errorText());
    } else {
        fail(m_backend->errorText());
    }
}

void LessonPlayback::onStatus() {
    const PlayerBackend::Status status = m_backend->status();
    switch (status) {
        case PlayerBackend::Status::Loaded:
        case PlayerBackend::Status::Buffered:
        case PlayerBackend::Status::Buffering:
            if (status != PlayerBackend::Status::Buffering) {
                m_loadedOnce = true;
                if (m_phase == Phase::Opening) {
                    setPhase(Phase::Ready);
                }
            }
            // The player drops a seek until it knows that the new media can seek, which it
            // learns only after saying it has loaded (and it may say "buffered" before that):
            // the lesson goes on once the media can seek, or, failing that, once it has loaded.
            if (m_phase == Phase::Reopening &&
                (status == PlayerBackend::Status::Loaded || m_backend->isSeekable())) {
                // After the status change has run its course: a play asked for inside it is lost.
                QMetaObject::invokeMethod(this, &LessonPlayback::goOn, Qt::QueuedConnection);
            }
            break;
        case PlayerBackend::Status::EndOfMedia:
            // A broken stream's old media may claim its end: only media that plays counts.
            if (m_phase == Phase::Opening || m_phase == Phase::Ready ||
                m_phase == Phase::Resuming) {
                setPhase(Phase::Ended);
                return;
            }
            break;
        case PlayerBackend::Status::Invalid:
            if (m_phase != Phase::Failed && (m_loadedOnce || inOutage())) {
                streamBroke(QStringLiteral("invalid media"));
            } else {
                fail(m_backend->errorText());
            }
            return;
        default:
            break;
    }
    m_waitingShown = isWaiting();
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::goOn() {
    // Broken again meanwhile, failed, or already on its way: nothing to do here.
    if (m_phase != Phase::Reopening || m_attemptTimer->isActive()) {
        return;
    }
    const qint64 at = m_position;
    m_soughtTo = at;
    // Media that cannot seek starts again from the beginning.
    if (at > 0 && m_backend->isSeekable()) {
        m_backend->setPosition(at);
        m_goingTo = at;
    }
    if (m_playRequested) {
        m_backend->play();
    }
    setPhase(Phase::Resuming);
}

void LessonPlayback::onPlayerState() {
    const PlayerBackend::State state = m_backend->state();
    // Outside an outage a play or pause of the player says what is wanted; a stop comes from the
    // end or from a broken stream.
    if ((m_phase == Phase::Opening || m_phase == Phase::Ready || m_phase == Phase::Ended) &&
        state != PlayerBackend::State::Stopped) {
        m_playRequested = state == PlayerBackend::State::Playing;
        if (m_playRequested && m_phase == Phase::Ended) {
            setPhase(Phase::Ready);
        }
    }
    Q_EMIT playingChanged();
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::onPosition(qint64 ms) {
    // A reopened stream starts at its beginning until it has been sent back.
    if (m_phase == Phase::Reopening || m_phase == Phase::Failed || ms == m_position) {
        return;
    }
    if (m_goingTo.has_value()) {
        // Its start can still be reported once after the first pictures of the position reached:
        // taken as the lesson's place, it would send the next reopen back to the beginning.
        if (ms + 1000 < *m_goingTo) {
            return;
        }
        m_goingTo.reset();
    }
    m_sinceMotion.restart();
    if (inOutage()) {
        // Without a picture to wait for, moving on from the position reached is the sign.
        if (m_sink != nullptr || m_attemptTimer->isActive() || ms <= m_position) {
            return;
        }
        setPhase(Phase::Ready);
    }
    m_sinceProgress.restart();
    m_position = ms;
    Q_EMIT positionChanged(ms);
}

void LessonPlayback::onSeekable(bool seekable) {
    if (seekable && m_phase == Phase::Reopening) {
        QMetaObject::invokeMethod(this, &LessonPlayback::goOn, Qt::QueuedConnection);
    } else if (seekable && m_seekWhenSeekable.has_value()) {
        m_backend->setPosition(pictureAt(*std::exchange(m_seekWhenSeekable, std::nullopt)));
    }
    Q_EMIT seekableChanged();
}

void LessonPlayback::streamBroke(const QString& why) {
    if (m_phase == Phase::Failed) {
        return;
    }
    if (inOutage() && m_attemptTimer->isActive()) {
        return;
    }
    setPhase(Phase::Broken, why);
    if (m_outage.elapsed() >= s_schedule.giveUpAfter.count()) {
        fail(why);
        return;
    }
    const auto pause = s_schedule.firstPause * (1LL << qMin(m_attempt, kMaxDoublings));
    ++m_attempt;
    m_probeRefused = false;
    m_attemptTimer->start(pause);
}

void LessonPlayback::reopen() {
    if (m_phase == Phase::Failed && !m_loadedOnce) {
        return;
    }
    // Back to the position reached once loaded (see goOn()).
    setPhase(Phase::Reopening);
    m_goingTo.reset();
    // A seek still waiting is already in m_position, where the reopened stream goes.
    m_seekWhenSeekable.reset();
    m_bytesAtReopen = MediaFacility::bytesReceived();
    m_sincePicture.invalidate();
    {
        // What the old media reports while it is torn down does not count.
        const QSignalBlocker quiet(m_backend);
        // A new source: the old pipeline and its broken connection go.
        m_backend->setSource(QUrl());
        m_backend->setSource(QUrl(m_source));
        // Paused until it is back at the position reached, so the start is never heard.
        m_backend->pause();
    }
    m_sinceProgress.restart();
    Q_EMIT playingChanged();
    updateKeepAwake();
}

void LessonPlayback::fail(const QString& why) {
    if (m_phase != Phase::Failed) {
        setPhase(Phase::Failed, why);
    }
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
        m_sinceProgress.restart();
    }
    // Only a stream that should be moving: loaded once, not paused, not at the end, not between
    // attempts.
    if (m_phase == Phase::Failed || m_phase == Phase::Ended || m_phase == Phase::Opening ||
        !m_playRequested || m_attemptTimer->isActive() ||
        m_sinceProgress.elapsed() < s_schedule.stallAfter.count()) {
        return;
    }
    if (m_backend->state() == PlayerBackend::State::Paused && !inOutage()) {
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
    const QUrl address(m_source);
    if (address.host().isEmpty()) {
        return;
    }
    const int port = address.port(address.scheme() == QStringLiteral("http") ? 80 : 443);
    m_probe->connectToHost(address.host(), static_cast<quint16>(port));
}

void LessonPlayback::onProbeConnected() {
    m_probe->abort();
    // Only a change from refused to answering: a service that takes connections but fails the
    // stream is left to the pauses.
    if (m_phase == Phase::Broken && m_attemptTimer->isActive() && m_probeRefused) {
        qCInfo(lcVideo) << "The video's address answers again";
        m_attemptTimer->stop();
        reopen();
    }
}

void LessonPlayback::updateKeepAwake() {
    const bool playing =
        m_backend != nullptr && m_backend->state() == PlayerBackend::State::Playing;
    m_keepAwake->setActive(m_phase != Phase::Failed && m_phase != Phase::Ended && m_playRequested &&
                           (playing || inOutage()));
}
