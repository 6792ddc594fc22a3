#include "features/home/presentation/controllers/resume_offer.h"

#include "core/helper/localization.h"
#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/media/lesson_playback.h"
#include "features/home/data/repo/lesson_positions.h"
#include "features/home/presentation/widgets/video_control_bar.h"

ResumeOffer::ResumeOffer(LessonPlayback* playback, LessonPositions* positions, QString lessonId,
                         QObject* parent)
    : QObject(parent),
      m_playback(playback),
      m_positions(positions),
      m_lessonId(std::move(lessonId)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ResumeOffer::withdraw);
    if (m_positions) {
        if (const auto kept = m_positions->kept(m_lessonId)) {
            m_candidate = kept->positionMs;
            m_candidateLength = kept->durationMs;
        }
    }
    connect(m_playback, &LessonPlayback::stateChanged, this, &ResumeOffer::onStateChanged);
    connect(m_playback, &LessonPlayback::positionChanged, this, &ResumeOffer::onPosition);
    // Any seek, the student's or the offer's own, answers the offer.
    connect(m_playback, &LessonPlayback::seekRequested, this, &ResumeOffer::withdraw);
    onStateChanged();
}

ResumeOffer::~ResumeOffer() = default;

bool ResumeOffer::isWorthOffering(qint64 positionMs, qint64 durationMs) {
    return durationMs > 0 && positionMs >= kMinimumMs &&
           positionMs * 100 <= durationMs * kMostPercent;
}

QString ResumeOffer::textFor(qint64 positionMs) {
    // The clock reads left to right inside an Arabic sentence too.
    const QString clock = QChar(0x2066) + VideoControlBar::formatTime(positionMs) + QChar(0x2069);
    return Localization::text(QStringLiteral("video.continue_from")).arg(clock);
}

std::optional<qint64> ResumeOffer::offered() const {
    return m_shown ? m_candidate : std::nullopt;
}

QString ResumeOffer::text() const {
    return m_candidate ? textFor(*m_candidate) : QString();
}

void ResumeOffer::onStateChanged() {
    if (!m_playback) {
        return;
    }
    if (m_playback->hasFailed()) {
        m_decided = true;
        withdraw();
        return;
    }
    if (m_playback->hasEnded()) {
        withdraw();
        if (m_positions) {
            m_positions->forget(m_lessonId);
        }
        return;
    }
    if (m_decided || m_playback->isWaiting()) {
        return;
    }
    // The first picture is up: the offer is made now, over it, or never.
    m_decided = true;
    const qint64 length = m_playback->duration() > 0 ? m_playback->duration() : m_candidateLength;
    if (!m_candidate || !isWorthOffering(*m_candidate, length)) {
        m_candidate.reset();
        return;
    }
    m_shown = true;
    m_timer.start(s_showFor);
    qCInfo(lcVideo) << "Offering to continue the lesson from" << *m_candidate << "ms";
    Q_EMIT shownChanged(true);
}

void ResumeOffer::onPosition(qint64) {
    // While the offer stands (or is still to be made) the place kept is the one offered: a
    // student who closes the lesson before answering finds it again next time.
    if (!m_candidate) {
        keepPosition();
    }
}

void ResumeOffer::keepPosition() {
    if (!m_playback || !m_positions || m_playback->hasFailed() || m_playback->hasEnded()) {
        return;
    }
    m_positions->keep(m_lessonId, m_playback->position(), m_playback->duration());
}

void ResumeOffer::accept() {
    if (!m_shown || !m_playback) {
        return;
    }
    const qint64 target = *m_candidate;
    withdraw();
    m_playback->seekTo(target);
}

void ResumeOffer::withdraw() {
    m_timer.stop();
    // Also a seek before the first picture: the student chose a place themselves.
    m_decided = true;
    m_candidate.reset();
    if (!m_shown) {
        return;
    }
    m_shown = false;
    Q_EMIT shownChanged(false);
}

void ResumeOffer::keepNow() {
    if (!m_candidate) {
        keepPosition();
    }
    if (m_positions) {
        m_positions->flush();
    }
}

std::chrono::milliseconds ResumeOffer::showFor() {
    return s_showFor;
}

void ResumeOffer::setShowForForTests(std::chrono::milliseconds duration) {
    s_showFor = duration;
}

void ResumeOffer::resetForTests() {
    s_showFor = std::chrono::milliseconds(10000);
}

[[maybe_unused]] const bool kResumeOfferResetRegistered =
    StaticState::add("ResumeOffer", &ResumeOffer::resetForTests);
