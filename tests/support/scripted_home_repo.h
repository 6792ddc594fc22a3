#pragma once

#include "features/home/data/repo/home_repo.h"

#include <QList>
#include <QString>
#include <QStringList>

// A catalogue repository whose answers the test sets, with no service behind it: each call waits
// a little (so its answer comes on a later turn of the event loop, as the service's does), then
// fails when `failing` is set, else succeeds with the lists below.
class ScriptedHomeRepo : public HomeRepo {
public:
    ScriptedHomeRepo();

    bool failing = false;
    // What a failure says, as the service's own words; empty: the words for a 404.
    QString failureMessage;
    int calls = 0;
    // The ids the operations were asked for, in order.
    QStringList askedIds;

    QList<SubjectModel> subjects;  // three, with ids 1, 2 and 3
    QList<CourseModel> courses;    // one
    QList<UnitModel> units;        // two
    QList<LessonModel> lessons;    // one

    // The reads ignore their abort token: there is no request to abort, and the holder drops
    // what comes back after it closed.
    QCoro::Task<Outcome<QList<SubjectModel>>> getSubjects(
        const AbortToken* abort = nullptr) override;
    QCoro::Task<Outcome<QList<CourseModel>>> getCourses(QString subjectId,
                                                        const AbortToken* abort = nullptr) override;
    QCoro::Task<Outcome<QList<UnitModel>>> getUnits(QString courseId,
                                                    const AbortToken* abort = nullptr) override;
    QCoro::Task<Outcome<QList<LessonModel>>> getLessons(QString unitId,
                                                        const AbortToken* abort = nullptr) override;
    QCoro::Task<Outcome<VideoModel>> getVideo(QString lessonId,
                                              const AbortToken* abort = nullptr) override;
    QCoro::Task<Outcome<QString>> setLessonProgress(QString lessonId) override;
    QCoro::Task<Outcome<QString>> logout() override;

private:
    template <typename T>
    QCoro::Task<Outcome<T>> answer(T value);
};
