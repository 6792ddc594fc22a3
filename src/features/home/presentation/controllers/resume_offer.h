#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

class LessonPlayback;
class LessonPositions;

// The offer to go back to where the student stopped in a lesson, and the keeping of where they
// are now. The lesson always opens from its beginning; when a position is kept between
// kMinimumMs and kMostPercent of the lesson's length (both included), the offer stands for
// showFor() from the first moment the lesson shows, and goes by itself then, when the student
// seeks, or when the lesson fails. While it plays, the position reached is kept in the store
// (which writes it at most every few seconds); a lesson played to its end keeps none.
class ResumeOffer : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMinimumMs = 10000;
    static constexpr qint64 kMostPercent = 95;

    // `positions` may be null (nobody signed in): nothing is offered or kept then. Both outlive
    // the offer.
    ResumeOffer(LessonPlayback* playback, LessonPositions* positions, QString lessonId,
                QObject* parent = nullptr);
    ~ResumeOffer() override;

    // Whether a position is worth offering in a lesson of that length.
    static bool isWorthOffering(qint64 positionMs, qint64 durationMs);
    // "Continue from 7:40" in the display language, the time as the player's clock shows it.
    static QString textFor(qint64 positionMs);

    // The position offered, while the offer stands.
    std::optional<qint64> offered() const;
    bool isShown() const { return m_shown; }
    QString text() const;
    // Goes to the position offered; the offer goes.
    void accept();
    // Keeps where the lesson is now and writes it at once: the screen is closing.
    void keepNow();

    // How long the offer stands; tests shorten it, StaticState puts it back.
    static std::chrono::milliseconds showFor();
    static void setShowForForTests(std::chrono::milliseconds duration);
    static void resetForTests();

Q_SIGNALS:
    // The offer appeared or went.
    void shownChanged(bool shown);

private:
    void onStateChanged();
    void onPosition(qint64 ms);
    void withdraw();
    void keepPosition();

    QPointer<LessonPlayback> m_playback;
    QPointer<LessonPositions> m_positions;
    QString m_lessonId;
    QTimer m_timer;
    // What was kept when the lesson opened, until the offer has gone (or was found not worth
    // making); while it is here, the place kept is not overwritten.
    std::optional<qint64> m_candidate;
    qint64 m_candidateLength = 0;
    bool m_shown = false;
    // The offer is decided once, at the lesson's first picture; it never comes back.
    bool m_decided = false;

    static inline std::chrono::milliseconds s_showFor{10000};
};
