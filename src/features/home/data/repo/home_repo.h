#pragma once

#include "core/network/errors/outcome.h"
#include "features/home/data/models/course_model.h"
#include "features/home/data/models/lesson_model.h"
#include "features/home/data/models/subject_model.h"
#include "features/home/data/models/unit_model.h"
#include "features/home/data/models/video_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

class AbortToken;

// The catalogue as the service gives it to one student. Identifiers are the records' ids as
// decimal text, put into the requests unchanged. No operation throws: every failure comes back as
// the failure side.
//
// The reads take their reader's abort token: once it fires, nobody waits for the answer, so the
// request is aborted and the read ends as a failure that nobody shows. The writes take none: a
// progress report or a logout that was sent runs to its end.
class HomeRepo {
public:
    virtual ~HomeRepo() = default;

    virtual QCoro::Task<Outcome<QList<SubjectModel>>> getSubjects(
        const AbortToken* abort = nullptr) = 0;
    virtual QCoro::Task<Outcome<QList<CourseModel>>> getCourses(
        QString subjectId, const AbortToken* abort = nullptr) = 0;
    virtual QCoro::Task<Outcome<QList<UnitModel>>> getUnits(QString courseId,
                                                            const AbortToken* abort = nullptr) = 0;
    virtual QCoro::Task<Outcome<QList<LessonModel>>> getLessons(
        QString unitId, const AbortToken* abort = nullptr) = 0;
    virtual QCoro::Task<Outcome<VideoModel>> getVideo(QString lessonId,
                                                      const AbortToken* abort = nullptr) = 0;
    // The service's message on success.
    virtual QCoro::Task<Outcome<QString>> setLessonProgress(QString lessonId) = 0;
    virtual QCoro::Task<Outcome<QString>> logout() = 0;
};
