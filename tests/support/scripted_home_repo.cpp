/*
 * Answers HomeRepo calls from fields the test sets. Each operation records the id it was asked
 * for, copies its list into a local and awaits answer. answer counts the call, waits 20 ms, and
 * then returns either the value or a ServerFailure built from failureMessage. failing and
 * failureMessage are read before the wait, so changing them during the wait only affects later
 * calls.
 */
#include "support/scripted_home_repo.h"

#include "core/network/errors/server_failure.h"

#include <qcoro/qcorotimer.h>
#include <boost/json/object.hpp>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// A model carrying only an id, with every other field left at its default.
SubjectModel subject(qint64 id) {
    SubjectModel model;
    model.id = id;
    return model;
}

ServerFailure failureSaying(const QString& message) {
    // An empty message gives the failure for status 404. Otherwise a 422 response is built with a
    // body of {"message": text}, as the service would send it.
    if (message.isEmpty()) {
        return ServerFailure::fromStatusCode(404);
    }
    const QByteArray utf8 = message.toUtf8();
    boost::json::object body;
    // The view is given the UTF-8 byte count, so the whole message is stored in the JSON string,
    // non-ASCII text included.
    body["message"] =
        boost::json::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    DioResponse response;
    response.statusCode = 422;
    response.body = boost::json::value(std::move(body));
    return ServerFailure::fromResponse(response);
}

}  // namespace

ScriptedHomeRepo::ScriptedHomeRepo()
    : subjects{subject(1), subject(2), subject(3)}, courses(1), units(2), lessons(1) {}

template <typename T>
QCoro::Task<Outcome<T>> ScriptedHomeRepo::answer(T value) {
    // The call is counted before the wait, so a call still in progress already shows in calls.
    ++calls;
    const bool fail = failing;
    const QString message = failureMessage;
    // The sleep makes the answer arrive on a later turn of the event loop.
    co_await QCoro::sleepFor(20ms);
    if (fail) {
        co_return Outcome<T>::failure(failureSaying(message));
    }
    co_return Outcome<T>::success(std::move(value));
}

// Values are built before the co_await: temporaries inside it trip this compiler.
QCoro::Task<Outcome<QList<SubjectModel>>> ScriptedHomeRepo::getSubjects(const AbortToken*) {
    QList<SubjectModel> value = subjects;
    co_return co_await answer(std::move(value));
}

QCoro::Task<Outcome<QList<CourseModel>>> ScriptedHomeRepo::getCourses(QString subjectId,
                                                                      const AbortToken*) {
    askedIds << subjectId;
    QList<CourseModel> value = courses;
    co_return co_await answer(std::move(value));
}

QCoro::Task<Outcome<QList<UnitModel>>> ScriptedHomeRepo::getUnits(QString courseId,
                                                                  const AbortToken*) {
    askedIds << courseId;
    QList<UnitModel> value = units;
    co_return co_await answer(std::move(value));
}

QCoro::Task<Outcome<QList<LessonModel>>> ScriptedHomeRepo::getLessons(QString unitId,
                                                                      const AbortToken*) {
    askedIds << unitId;
    QList<LessonModel> value = lessons;
    co_return co_await answer(std::move(value));
}

QCoro::Task<Outcome<VideoModel>> ScriptedHomeRepo::getVideo(QString lessonId, const AbortToken*) {
    askedIds << lessonId;
    // The video answer is a default VideoModel.
    VideoModel video;
    co_return co_await answer(std::move(video));
}

QCoro::Task<Outcome<QString>> ScriptedHomeRepo::setLessonProgress(QString lessonId) {
    askedIds << lessonId;
    QString message = QStringLiteral("تم تسجيل التقدم");
    co_return co_await answer(std::move(message));
}

QCoro::Task<Outcome<QString>> ScriptedHomeRepo::logout() {
    QString message = QStringLiteral("تم تسجيل الخروج بنجاح");
    co_return co_await answer(std::move(message));
}
