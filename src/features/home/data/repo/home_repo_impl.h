#pragma once

#include "core/network/remote/apis/dio_response.h"
#include "features/home/data/repo/home_repo.h"

// The one implementation of HomeRepo over DioHelper. It holds no data.
class HomeRepoImpl : public HomeRepo {
public:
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
    // Waits for the response: 200 gives read(body), any other status the failure made from the
    // response, and anything thrown on the way (network, status 500+, a body of the wrong shape)
    // the failure made from that error.
    template <typename T>
    static QCoro::Task<Outcome<T>> answer(QCoro::Task<DioResponse> request,
                                          T (*read)(const boost::json::value& body));
};
