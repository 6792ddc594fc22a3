#pragma once

#include "core/media/lesson_stream.h"
#include "features/home/data/repo/lesson_download.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

// The signed-in student's downloaded lessons (`<UserDataFolder>/downloads/`, one folder per
// lesson, removed with the rest of the student's folder at sign-out) and the one place that
// starts them: at most `maxActive` fetch at once, the others wait their turn. What a download
// lacks is fetched through the lesson stream with no player and no limit on its read-ahead, so it
// shares the stream's client, bounds, reconnects and record of what is on disk; what the lesson
// cache already holds of the lesson is copied, not fetched again. Unfinished downloads found on
// disk go on by themselves from the bytes they have.
class LessonDownloads : public QObject {
    Q_OBJECT

public:
    struct Bounds {
        int maxActive = 2;
        // Kept free on the disk beyond what a lesson needs.
        qint64 spareBytes = qint64(200) * 1024 * 1024;
        LessonStream::Timing timing = downloadTiming();
    };
    // The stream's timing for a download: the whole lesson ahead, and a service that is away is
    // asked again for as long as the download is kept, not given up after a minute.
    static LessonStream::Timing downloadTiming();

    // Downloads in `folder`; bytes already in the lesson cache in `cacheFolder` are copied.
    explicit LessonDownloads(const QString& folder, const QString& cacheFolder, Bounds bounds,
                             QObject* parent = nullptr);
    ~LessonDownloads() override;

    // The signed-in student's downloads, made at the first call for that student (which also
    // sends unfinished ones on); null when nobody is signed in.
    static LessonDownloads* current();
    // `<UserDataFolder>/downloads`; empty when nobody is signed in.
    static QString currentFolder();
    // Stops every download of the student and lets go of their files (at sign-out).
    static void closeCurrent();
    static bool isOpen() { return s_current != nullptr; }
    static void resetForTests();

    QString folder() const { return m_folder; }
    // In the order they were asked for.
    QList<LessonDownload*> downloads() const;
    LessonDownload* find(const QString& lessonId) const;
    // Asks for `lesson` to be downloaded (or gives the download already asked for). Null when the
    // lesson has no decimal identifier or its folder cannot be written.
    LessonDownload* download(const LessonModel& lesson, const VideoModel& video,
                             const LessonDownload::Place& place);
    // Cancels a download under way, or deletes a downloaded lesson: its folder goes.
    bool remove(const QString& lessonId);
    // Asks again now: a waiting download at once, a full or failed one from what it has.
    void resume(const QString& lessonId);
    // Bytes the downloads hold, and what the disk has free.
    qint64 usedBytes() const;
    qint64 freeBytes() const;

Q_SIGNALS:
    // A download was added or removed.
    void listChanged();
    // A download's state or progress changed.
    void downloadChanged(const QString& lessonId);

private:
    void adopt(std::unique_ptr<LessonDownload> download);
    void schedule();
    static bool isLessonId(const QString& text);

    QString m_folder;
    QString m_cacheFolder;
    Bounds m_bounds;
    std::vector<std::unique_ptr<LessonDownload>> m_downloads;
    bool m_scheduled = false;

    static inline std::unique_ptr<LessonDownloads> s_current;
};
