#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

// Where a student stopped in each lesson, kept on this computer for the signed-in student
// (`lesson-positions.json` in their UserDataFolder, mode 0600, written whole), so that a lesson
// opened again can offer to go back there. Each entry is keyed by the lesson's identifier and
// keeps the lesson's length beside the position, so the offer can be decided before the player
// knows the length. Changes reach the file at most once every kWriteEveryMs while a lesson plays,
// and at once on flush(), when the store goes and when the program quits. The folder goes whole
// at sign-out (SignOutCleanup), and these positions with it.
class LessonPositions : public QObject {
    Q_OBJECT

public:
    struct Kept {
        qint64 positionMs = 0;
        qint64 durationMs = 0;
    };

    static constexpr int kWriteEveryMs = 5000;
    // The oldest entries beyond this many are dropped, so the file stays small.
    static constexpr int kMostLessons = 1000;
    static inline const QString kFileName = QStringLiteral("lesson-positions.json");

    // The store of the student whose folder this is; what the file holds is read now.
    explicit LessonPositions(const QString& folder, QObject* parent = nullptr);
    // The signed-in student's store; null when the settings name no student.
    static std::unique_ptr<LessonPositions> forSignedInStudent(QObject* parent = nullptr);
    // Writes what is pending.
    ~LessonPositions() override;

    QString filePath() const { return m_folder + QLatin1Char('/') + kFileName; }
    std::optional<Kept> kept(const QString& lessonId) const;
    // Keeps where the lesson is now; a length of 0 or less is unknown, and nothing is kept then.
    void keep(const QString& lessonId, qint64 positionMs, qint64 durationMs);
    // The lesson was played to its end: no place to go back to.
    void forget(const QString& lessonId);
    // Writes what is pending now; true when the file holds it.
    bool flush();
    bool hasPending() const { return m_pending; }

private:
    struct Entry {
        QString lessonId;
        Kept kept;
    };

    void read();
    void changed();
    std::vector<Entry>::iterator find(const QString& lessonId);

    QString m_folder;
    // Made for the signed-in student: nothing is written once another student, or none, is
    // signed in (the folder removed at sign-out is not made again).
    bool m_boundToSignedIn = false;
    // Oldest change first.
    std::vector<Entry> m_entries;
    QTimer m_writeTimer;
    bool m_pending = false;
};
