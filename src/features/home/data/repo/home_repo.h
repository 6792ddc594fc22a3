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

// The catalogue as the service gives it to one student. Identifiers are the records' ids as
// decimal text, put into the requests unchanged. No operation throws: every failure comes back as
// the failure side.
class HomeRepo {
public:
    virtual ~HomeRepo() = default;

    virtual QCoro::Task<Outcome<QList<SubjectModel>>> getSubjects() = 0;
    virtual QCoro::Task<Outcome<QList<CourseModel>>> getCourses(QString subjectId) = 0;
    virtual QCoro::Task<Outcome<QList<UnitModel>>> getUnits(QString courseId) = 0;
    virtual QCoro::Task<Outcome<QList<LessonModel>>> getLessons(QString unitId) = 0;
    virtual QCoro::Task<Outcome<VideoModel>> getVideo(QString lessonId) = 0;
    // The service's message on success.
    virtual QCoro::Task<Outcome<QString>> setLessonProgress(QString lessonId) = 0;
    virtual QCoro::Task<Outcome<QString>> logout() = 0;
};
