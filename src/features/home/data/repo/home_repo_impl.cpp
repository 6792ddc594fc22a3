/*
 * Implements HomeRepo by sending each request through DioHelper and passing the response to
 * answer, together with a reader for the expected body shape. The readers expect an object body:
 * reads take its "data" entry, writes take its "message" text. Whatever the request or reader
 * throws is caught in answer and returned as a ServerFailure, so callers only ever see an Outcome.
 */
#include "features/home/data/repo/home_repo_impl.h"

#include "core/helper/json_fields.h"
#include "core/network/errors/server_failure.h"
#include "core/network/remote/apis/dio_helper.h"

#include <stdexcept>

namespace {

// A body that is not an object, or that lacks the key, throws std::runtime_error. answer catches
// it, so a 200 with the wrong shape still ends as a failure.
const boost::json::value& entry(const boost::json::value& body, std::string_view key) {
    const auto* found = JsonFields::object(body, "the response body").if_contains(key);
    if (found == nullptr) {
        throw std::runtime_error("the response has no " + std::string(key));
    }
    return *found;
}

// The list sits under "data". Its elements are checked by the record's own fromJsonList.
template <typename Record>
QList<Record> readList(const boost::json::value& body) {
    return Record::fromJsonList(entry(body, "data"));
}

VideoModel readVideo(const boost::json::value& body) {
    return VideoModel::fromJson(entry(body, "data"));
}

// An absent message throws, so a 200 without one is a failure rather than an empty string.
QString readMessage(const boost::json::value& body) {
    const auto message = JsonFields::text(JsonFields::object(body, "the response body"), "message");
    if (!message) {
        throw std::runtime_error("the response has no message");
    }
    return *message;
}

}  // namespace

template <typename T>
QCoro::Task<Outcome<T>> HomeRepoImpl::answer(QCoro::Task<DioResponse> request,
                                             T (*read)(const boost::json::value& body)) {
    // The caught error is kept here and turned into a failure once the handler has ended.
    std::exception_ptr caught;
    try {
        DioResponse response = co_await std::move(request);
        // Only 200 counts as success. For example, a 201 or a 404 is turned into a failure built
        // from the response.
        if (response.statusCode != 200) {
            co_return Outcome<T>::failure(ServerFailure::fromResponse(response));
        }
        // If the reader throws on this body, the catch below receives the error.
        T value = co_await DioHelper::convert(std::move(response), read);
        co_return Outcome<T>::success(std::move(value));
    } catch (...) {
        caught = std::current_exception();
    }
    co_return Outcome<T>::failure(ServerFailure::fromCatchError(caught));
}

QCoro::Task<Outcome<QList<SubjectModel>>> HomeRepoImpl::getSubjects(const AbortToken* abort) {
    return answer(DioHelper::get(QStringLiteral("subjects/user"), std::nullopt, abort),
                  &readList<SubjectModel>);
}

QCoro::Task<Outcome<QList<CourseModel>>> HomeRepoImpl::getCourses(QString subjectId,
                                                                  const AbortToken* abort) {
    // The subject id is sent as a query value. The other reads put their id in the path.
    boost::json::object query;
    query["subject_id"] = JsonFields::toJson(std::optional<QString>(subjectId));
    return answer(DioHelper::get(QStringLiteral("courses/user"), std::move(query), abort),
                  &readList<CourseModel>);
}

QCoro::Task<Outcome<QList<UnitModel>>> HomeRepoImpl::getUnits(QString courseId,
                                                              const AbortToken* abort) {
    // The id is appended unchanged, so "12" gives the path units/course/12.
    return answer(DioHelper::get(QStringLiteral("units/course/") + courseId, std::nullopt, abort),
                  &readList<UnitModel>);
}

QCoro::Task<Outcome<QList<LessonModel>>> HomeRepoImpl::getLessons(QString unitId,
                                                                  const AbortToken* abort) {
    return answer(DioHelper::get(QStringLiteral("lessons/unit/") + unitId, std::nullopt, abort),
                  &readList<LessonModel>);
}

// The video is read as one record, not a list.
QCoro::Task<Outcome<VideoModel>> HomeRepoImpl::getVideo(QString lessonId, const AbortToken* abort) {
    return answer(
        DioHelper::get(QStringLiteral("materials/lesson/video/") + lessonId, std::nullopt, abort),
        &readVideo);
}

// This is sent as a POST with no abort token, and the result is the service's message.
QCoro::Task<Outcome<QString>> HomeRepoImpl::setLessonProgress(QString lessonId) {
    return answer(DioHelper::post(QStringLiteral("lessons/progress/") + lessonId), &readMessage);
}

// Logout follows the same POST-and-message path as the progress report.
QCoro::Task<Outcome<QString>> HomeRepoImpl::logout() {
    return answer(DioHelper::post(QStringLiteral("logout")), &readMessage);
}
