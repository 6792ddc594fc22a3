#pragma once

#include "core/media/lesson_stream.h"
#include "features/home/data/models/lesson_model.h"
#include "features/home/data/models/video_model.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

template <typename T>
class QFutureWatcher;

// One lesson kept for watching without a network: its own folder in the student's downloads
// (`<downloads>/<lesson id>/`) holding the lesson's bytes as a complete LessonCacheFile, filled by
// a LessonStream that reads the whole lesson ahead with no player, and `lesson.json` beside it
// (the lesson's record, its video record and where it sits). LessonDownloads makes, starts and
// stops it; screens read it.
class LessonDownload : public QObject {
    Q_OBJECT

public:
    enum class State {
        Queued,       // waits for a free place among the downloads under way
        Downloading,  // bytes are coming
        Waiting,      // the service cannot be reached; asks again by itself
        NoRoom,       // what is missing does not fit on the disk; nothing was started
        DiskFull,     // the disk filled up under way; what was written is kept
        Failed,       // the service gave a definite answer (not found, refused, not media)
        Complete,     // every byte is there, of the length the service gives
    };
    // Where the lesson sits in the catalogue, by name.
    struct Place {
        QString subject;
        QString course;
        QString unit;
    };

    ~LessonDownload() override;

    // The name of the record file beside the lesson's bytes.
    static inline const QString kRecordName = QStringLiteral("lesson.json");

    QString lessonId() const { return m_lessonId; }
    QString folder() const { return m_folder; }
    const LessonModel& lesson() const { return m_lesson; }
    const VideoModel& video() const { return m_video; }
    const Place& place() const { return m_place; }
    QString name() const { return m_lesson.name.value_or(QString()); }
    // The address the bytes come from, exactly as the video record gives it.
    QString source() const { return m_video.path.value_or(QString()); }

    State state() const { return m_state; }
    bool isComplete() const { return m_state == State::Complete; }
    // Why it failed (State::Failed).
    LessonStream::Failure failure() const { return m_failure; }
    // Bytes on disk, and the lesson's length (-1 while unknown).
    qint64 bytes() const { return m_bytes; }
    qint64 length() const { return m_length; }
    // 0 to 100; 0 while the length is unknown.
    int percent() const;
    // Bytes a second over the last few seconds; 0 when nothing is coming.
    double bytesPerSecond() const;
    // Seconds until complete at that speed; empty when unknown.
    std::optional<qint64> secondsLeft() const;
    // For State::NoRoom: what was missing and what the disk had free, in bytes.
    qint64 neededBytes() const { return m_needed; }
    qint64 freeBytes() const { return m_free; }

    // Reads the record in `folder`; null when it is not a download's.
    static std::unique_ptr<LessonDownload> load(const QString& folder);
    // Makes the folder and writes the record; null when it cannot be written.
    static std::unique_ptr<LessonDownload> create(const QString& folder, const LessonModel& lesson,
                                                  const VideoModel& video, const Place& place);

Q_SIGNALS:
    // Its state or its progress changed.
    void changed();
    // It stopped holding a place among the downloads under way (complete, failed, full).
    void released();

private:
    friend class LessonDownloads;

    LessonDownload(QString folder, LessonModel lesson, VideoModel video, Place place);

    // Whether it holds a stream (or copies from the cache).
    bool isActive() const { return m_stream != nullptr || m_copy != nullptr; }
    // Copies what the lesson cache holds of the lesson, then starts the stream. Checks the free
    // space first when the length is known.
    void start(const QString& cacheFolder, const LessonStream::Timing& timing, qint64 spareBytes);
    // Stops the stream (its record is written) and takes `state`. From inside the stream's own
    // signal the stream is let go on the next turn.
    enum class Release { Now, Later };
    void stop(State state, Release release = Release::Now);
    void queue();
    // Reads what the lesson's file holds now; only while no stream has it open.
    void readFile();

    void startStream();
    void onStreamPhase();
    void onBytes();
    bool fits();
    void setState(State state);
    void sample();

    QString m_lessonId;
    QString m_folder;
    LessonModel m_lesson;
    VideoModel m_video;
    Place m_place;
    State m_state = State::Queued;
    LessonStream::Failure m_failure = LessonStream::Failure::None;
    qint64 m_bytes = 0;
    qint64 m_length = -1;
    qint64 m_needed = 0;
    qint64 m_free = 0;
    qint64 m_spareBytes = 0;
    LessonStream::Timing m_timing;
    std::unique_ptr<LessonStream> m_stream;
    // The copy from the lesson cache under way on a worker: its bytes copied.
    std::unique_ptr<QFutureWatcher<qint64>> m_copy;
    bool m_checkedRoom = false;
    // (elapsed ms, bytes) over the last few seconds, for the speed.
    QList<QPair<qint64, qint64>> m_samples;
    QElapsedTimer m_clock;
    QDeadlineTimer m_nextSignal;
};
