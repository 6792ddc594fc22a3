#include "core/media/lesson_playback.h"

#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/media/display_inhibitor.h"
#include "core/media/lesson_cache_file.h"
#include "core/media/lesson_stream.h"
#include "core/media/qt_player_backend.h"

#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

LessonPlayback::Schedule s_schedule;

[[maybe_unused]] const bool kLessonPlaybackResetRegistered =
    StaticState::add("LessonPlayback", &LessonPlayback::resetForTests);

constexpr int kStillCheckMs = 250;
// Buffering counts as waiting once no picture has come for this long.
constexpr qint64 kStillMs = 700;
// What is enough to play on after the bytes ran out: this much media in the cache from the place
// shown on (or the rest of the lesson), the place taken as a share of the lesson's bytes.
constexpr qint64 kEnoughMs = 2000;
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

LessonPlayback::LessonPlayback(const QString& source, QObject* parent, const QString& cacheFolder)
    : QObject(parent),
      m_stream(new LessonStream(source, this, cacheFolder)),
      m_backend(new QtPlayerBackend(this)),
      m_keepAwake(
          new DisplayInhibitor(Localization::text(QStringLiteral("video.keep_awake")), this)),
      m_stillTimer(new QTimer(this)) {
    LessonStream::Timing timing = m_stream->timing();
    timing.firstPause = s_schedule.firstPause;
    timing.giveUpAfter = s_schedule.giveUpAfter;
    timing.stallBound = s_schedule.stallAfter;
    timing.longestPause = qMin(timing.longestPause, s_schedule.giveUpAfter);
    m_stream->setTiming(timing);
    connect(m_stream, &LessonStream::phaseChanged, this, &LessonPlayback::onStreamPhase);
    connect(m_stream, &LessonStream::bytesArrived, this, [this] {
        m_sinceBytes.restart();
        // The player's own word that it has enough comes late, and can be lost (the end of the
        // media reaching its buffer during a seek): the stream knows first.
        if (m_phase == Phase::Refilling && enoughToGoOn()) {
            refilled();
        }
    });

    m_stillTimer->setInterval(kStillCheckMs);
    connect(m_stillTimer, &QTimer::timeout, this, &LessonPlayback::checkStill);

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
    connect(m_backend, &PlayerBackend::bufferProgressChanged, this, [this] {
        Q_EMIT bufferedChanged();
        if (m_phase == Phase::Refilling && m_backend->bufferProgress() >= 1.0F) {
            refilled();
        }
    });
    connect(m_backend, &PlayerBackend::rateChanged, this, &LessonPlayback::speedChanged);
    connect(m_backend, &PlayerBackend::volumeChanged, this, &LessonPlayback::volumeChanged);
    m_sinceBytes.start();
    m_sinceMotion.start();
    m_stillTimer->start();
    open();
}

LessonPlayback::~LessonPlayback() {
    // Silence first, then free the media, then its stream. Nothing they report on the way out
    // counts.
    m_keepAwake->setActive(false);
    if (m_sink != nullptr) {
        disconnect(m_sink, nullptr, this, nullptr);
    }
    disconnect(m_backend, nullptr, this, nullptr);
    disconnect(m_stream, nullptr, this, nullptr);
    delete m_backend;
    m_backend = nullptr;
    delete m_stream;
    m_stream = nullptr;
}

void LessonPlayback::open() {
    m_sincePicture.invalidate();
    const QUrl address = m_stream->playerUrl();
    if (address.isEmpty()) {
        // Nothing the stream can fetch (the empty text, another scheme): nothing will ever load.
        fail(QStringLiteral("the address cannot be fetched"));
        return;
    }
    // Playback starts once the media has loaded.
    m_backend->setSource(address);
    m_backend->play();
}

void LessonPlayback::setPhase(Phase next, const QString& why) {
    m_phase = next;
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

void LessonPlayback::onStreamPhase() {
    switch (m_stream->phase()) {
        case LessonStream::Phase::Failed:
            if (m_phase != Phase::Failed) {
                fail(QStringLiteral("the stream failed (%1)").arg(int(m_stream->failure())));
            }
            break;
        case LessonStream::Phase::Reconnecting:
            qCInfo(lcVideo) << "The video's stream reconnects at" << m_position << "ms";
            break;
        case LessonStream::Phase::Streaming:
        case LessonStream::Phase::Complete:
            if (m_wasReconnecting) {
                Q_EMIT recovered();
            }
            break;
        case LessonStream::Phase::Opening:
            break;
    }
    m_wasReconnecting = m_stream->phase() == LessonStream::Phase::Reconnecting;
    Q_EMIT stateChanged();
}

void LessonPlayback::setVideoSink(QVideoSink* sink) {
    if (m_sink != nullptr) {
        disconnect(m_sink, nullptr, this, nullptr);
    }
    m_sink = sink;
    m_backend->setVideoSink(sink);
    if (sink != nullptr) {
        // Queued for the reason VideoSurface gives: nothing may run inside the renderer's
        // hand-over.
        connect(sink, &QVideoSink::videoFrameChanged, this, &LessonPlayback::onFrame,
                Qt::QueuedConnection);
    }
}

void LessonPlayback::onFrame(const QVideoFrame& frame) {
    const qint64 frameMs = frame.startTime() < 0 ? -1 : frame.startTime() / 1000;
    if (frameMs >= 0 && frame.endTime() > frame.startTime()) {
        m_frameMs = qBound(qint64(1), (frame.endTime() - frame.startTime()) / 1000, qint64(1000));
    }
    // The first pictures of a reopened media are its start, not yet the position reached.
    if (m_phase == Phase::Reopening || (m_phase == Phase::Resuming && frameMs >= 0 &&
                                        m_goingTo.has_value() && frameMs + 1000 < *m_goingTo)) {
        return;
    }
    if (frameMs >= 0) {
        m_pictureMs = frameMs;
    }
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
    return m_stream->phase() == LessonStream::Phase::Reconnecting && m_phase != Phase::Failed;
}

bool LessonPlayback::isSeekable() const {
    return m_backend->isSeekable();
}

bool LessonPlayback::isWaiting() const {
    switch (m_phase) {
        case Phase::Failed:
        case Phase::Ended:
            return false;
        case Phase::Opening:
        case Phase::Refilling:
        case Phase::Reopening:
        case Phase::Resuming:
            return true;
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
    // A stall: playing is wanted, the stream sends nothing and the picture stands still.
    if (m_playRequested && m_stream->phase() != LessonStream::Phase::Complete &&
        m_sinceBytes.elapsed() > s_schedule.stallAfter.count() &&
        m_sinceMotion.elapsed() > kStillMs) {
        return true;
    }
    // Loaded but not yet drawn: a slow stream may take seconds to its first picture (and the
    // player may not know yet that the media has pictures at all).
    return m_sink != nullptr && !m_sincePicture.isValid() && m_playRequested &&
           (m_backend->hasVideo() || m_backend->position() <= 0);
}

QList<QPair<qint64, qint64>> LessonPlayback::bufferedRanges() const {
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
    m_stream->setPaused(false);
    // Refilling, reopening or resuming, the player plays once it can.
    if (m_phase == Phase::Opening || m_phase == Phase::Ready || m_phase == Phase::Ended) {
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
    m_stream->setPaused(true);
    if (m_phase != Phase::Failed) {
        m_backend->pause();
    }
    if (m_phase == Phase::Refilling) {
        // Nothing waits to play on: a paused lesson is simply paused.
        setPhase(Phase::Ready);
        return;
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
    if (m_phase != Phase::Failed && m_phase != Phase::Reopening && m_phase != Phase::Resuming) {
        m_backend->stop();
    }
}

bool LessonPlayback::enoughToGoOn() const {
    const LessonCacheFile* file = m_stream->cacheFile();
    const qint64 length = file != nullptr ? file->length() : -1;
    if (length <= 0 || m_duration <= 0) {
        return false;  // without them, only the player's own word counts
    }
    // A paused player still reads on until its own buffer is full, so it may always be waiting
    // at the edge of what came: what counts is how far that edge is past the picture.
    const qint64 at = std::clamp<qint64>(m_position * length / m_duration, 0, length);
    return m_stream->holds(at, std::max<qint64>(1, length * kEnoughMs / m_duration));
}

qint64 LessonPlayback::pictureAt(qint64 ms) const {
    // The very end of the media holds no picture: a seek there would leave the old one standing.
    if (m_duration > 0 && ms > m_duration - m_frameMs) {
        return qMax<qint64>(0, m_duration - m_frameMs);
    }
    return ms;
}

void LessonPlayback::seekTo(qint64 ms) {
    Q_EMIT seekRequested(ms);
    // The picture shown is of the old place until the first one of the new place comes.
    m_pictureMs = -1;
    qint64 target = qMax<qint64>(0, ms);
    if (m_duration > 0) {
        target = qMin(target, m_duration);
    }
    if (m_phase == Phase::Reopening || m_phase == Phase::Failed) {
        // The reopened media goes there once it has loaded.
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
        m_stream->setPaused(true);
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
    if (m_stream->playerUrl().isEmpty()) {
        qCInfo(lcVideo) << "The video cannot be played: the address cannot be fetched";
        Q_EMIT stateChanged();
        return;
    }
    qCInfo(lcVideo) << "Trying the video again from" << m_position << "ms";
    m_stream->setPaused(false);
    // Asks the service once; a definite answer fails the playback again at once.
    m_stream->retry();
    if (m_loadedOnce) {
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
    // Drops are the stream's business and never reach the player: whatever does is final.
    fail(m_backend->errorText());
}

void LessonPlayback::onStatus() {
    const PlayerBackend::Status status = m_backend->status();
    switch (status) {
        case PlayerBackend::Status::Loaded:
        case PlayerBackend::Status::Buffered:
            m_loadedOnce = true;
            if (m_phase == Phase::Opening) {
                setPhase(Phase::Ready);
            } else if (m_phase == Phase::Refilling) {
                refilled();
                return;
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
        case PlayerBackend::Status::Buffering:
        case PlayerBackend::Status::Stalled:
            // Out of bytes while it plays: paused here, so the clock waits with the picture.
            if (m_phase == Phase::Ready && m_playRequested && m_sincePicture.isValid() &&
                m_backend->state() == PlayerBackend::State::Playing) {
                setPhase(Phase::Refilling);
                // Like a play, a pause asked for inside the status change is lost.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_phase == Phase::Refilling) {
                            m_backend->pause();
                        }
                    },
                    Qt::QueuedConnection);
                return;
            }
            break;
        case PlayerBackend::Status::EndOfMedia:
            if (m_phase == Phase::Opening || m_phase == Phase::Ready ||
                m_phase == Phase::Refilling || m_phase == Phase::Resuming) {
                setPhase(Phase::Ended);
                return;
            }
            break;
        case PlayerBackend::Status::Invalid:
            fail(m_backend->errorText());
            return;
        default:
            break;
    }
    m_waitingShown = isWaiting();
    Q_EMIT stateChanged();
    updateKeepAwake();
}

void LessonPlayback::refilled() {
    setPhase(Phase::Ready);
    if (m_playRequested) {
        // After the status change has run its course: a play asked for inside it is lost.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_phase == Phase::Ready && m_playRequested) {
                    m_backend->play();
                }
            },
            Qt::QueuedConnection);
    }
}

void LessonPlayback::goOn() {
    if (m_phase != Phase::Reopening) {
        return;
    }
    const qint64 at = pictureAt(m_position);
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
    // Outside a wait of ours a play or pause of the player says what is wanted; a stop comes
    // from the end.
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
    // A reopened media starts at its beginning until it has been sent back.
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
    // When the bytes run out, the player's clock runs on for a while over a picture that stands
    // still (until it says it is buffering): the place shown never passes the picture.
    if (m_pictureMs >= 0 && ms > m_pictureMs) {
        const qint64 ahead = std::max<qint64>(2 * m_frameMs, kClockAheadMs);
        ms = std::min(ms, m_pictureMs + ahead);
        if (ms == m_position) {
            return;
        }
    }
    m_sinceMotion.restart();
    if (m_phase == Phase::Resuming && m_sink == nullptr) {
        // Without a picture to wait for, moving is the sign.
        setPhase(Phase::Ready);
    }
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

void LessonPlayback::reopen() {
    setPhase(Phase::Reopening);
    m_goingTo.reset();
    // A seek still waiting is already in m_position, where the reopened media goes.
    m_seekWhenSeekable.reset();
    m_sincePicture.invalidate();
    {
        // What the old media reports while it is torn down does not count.
        const QSignalBlocker quiet(m_backend);
        m_backend->setSource(QUrl());
        m_backend->setSource(m_stream->playerUrl());
        // Paused until it is back at the position reached, so the start is never heard.
        m_backend->pause();
    }
    Q_EMIT playingChanged();
    updateKeepAwake();
}

void LessonPlayback::fail(const QString& why) {
    if (m_phase != Phase::Failed) {
        m_backend->pause();
        setPhase(Phase::Failed, why);
    }
}

void LessonPlayback::checkStill() {
    if (m_phase == Phase::Refilling && enoughToGoOn()) {
        refilled();
        return;
    }
    // Starved without a word from the player (it may say nothing while its own buffer has run
    // dry): the picture stands still while the player waits on the stream. Paused, so that its
    // clock waits with the picture, and the way back starts from there rather than by dropping
    // the pictures it would be late for.
    if (m_phase == Phase::Ready && m_playRequested && m_sincePicture.isValid() &&
        m_sinceMotion.elapsed() > kStillMs && m_backend->state() == PlayerBackend::State::Playing &&
        m_stream->playerWaits()) {
        qCInfo(lcVideo) << "The player has run out of bytes at" << m_position << "ms: waiting";
        setPhase(Phase::Refilling);
        m_backend->pause();
        return;
    }
    // Waiting can begin without any event: pictures simply stop coming, or bytes do.
    if (isWaiting() != m_waitingShown) {
        m_waitingShown = !m_waitingShown;
        Q_EMIT stateChanged();
    }
}

void LessonPlayback::updateKeepAwake() {
    const bool playing =
        m_backend != nullptr && m_backend->state() == PlayerBackend::State::Playing;
    const bool waiting =
        m_phase == Phase::Refilling || m_phase == Phase::Reopening || m_phase == Phase::Resuming;
    m_keepAwake->setActive(m_phase != Phase::Failed && m_phase != Phase::Ended && m_playRequested &&
                           (playing || waiting));
}
