#include "features/home/presentation/controllers/home_cubit.h"

#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/helper/localization.h"
#include "core/network/local/cache/cache_helper.h"
#include "features/home/data/repo/lesson_downloads.h"
#include "features/home/data/repo/progress_outbox.h"
#include "features/home/data/repo/sign_out_cleanup.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

HomeCubit::HomeCubit(std::shared_ptr<HomeRepo> homeRepo)
    : StateHolder<HomeState>(HomeState::HomeInitial), m_homeRepo(std::move(homeRepo)) {}

HomeCubit::~HomeCubit() = default;

template <typename T, typename Field>
QCoro::Task<> HomeCubit::fetch(std::function<QCoro::Task<Outcome<T>>()> request,
                               Field HomeCubit::*field) {
    auto self = keepAlive();
    if (!emitState(HomeState::SubjectLoading)) {
        co_return;
    }
    const Outcome<T> outcome = co_await request();
    if (isClosed()) {
        // Nobody waits for this answer (closing aborted the request): it ends without a word.
        co_return;
    }
    if (outcome.isFailure()) {
        const QString message = outcome.failureMessage();
        if (emitState(HomeState::SubjectError)) {
            AppToast::error(message);
        }
        co_return;
    }
    this->*field = outcome.valueOr(T());
    (void)emitState(HomeState::SubjectSuccess);
}

QCoro::Task<> HomeCubit::getSubjects() {
    HomeRepo* repo = m_homeRepo.get();
    const AbortToken* abort = readAbort();
    return fetch<QList<SubjectModel>>([repo, abort] { return repo->getSubjects(abort); },
                                      &HomeCubit::m_subjects);
}

QCoro::Task<> HomeCubit::getCourses(QString subjectId) {
    HomeRepo* repo = m_homeRepo.get();
    const AbortToken* abort = readAbort();
    return fetch<QList<CourseModel>>(
        [repo, subjectId, abort] { return repo->getCourses(subjectId, abort); },
        &HomeCubit::m_courses);
}

QCoro::Task<> HomeCubit::getUnits(QString courseId) {
    HomeRepo* repo = m_homeRepo.get();
    const AbortToken* abort = readAbort();
    return fetch<QList<UnitModel>>(
        [repo, courseId, abort] { return repo->getUnits(courseId, abort); }, &HomeCubit::m_units);
}

QCoro::Task<> HomeCubit::getLessons(QString unitId) {
    HomeRepo* repo = m_homeRepo.get();
    const AbortToken* abort = readAbort();
    return fetch<QList<LessonModel>>(
        [repo, unitId, abort] { return repo->getLessons(unitId, abort); }, &HomeCubit::m_lessons);
}

QCoro::Task<> HomeCubit::getVideo(QString lessonId) {
    HomeRepo* repo = m_homeRepo.get();
    const AbortToken* abort = readAbort();
    return fetch<VideoModel>([repo, lessonId, abort] { return repo->getVideo(lessonId, abort); },
                             &HomeCubit::m_video);
}

QCoro::Task<> HomeCubit::setLessonProgress(QString lessonId) {
    auto self = keepAlive();
    if (!emitState(HomeState::LessonProgressLoading)) {
        co_return;
    }
    // A write: it runs to its end even when its screen was left meanwhile.
    const Outcome<QString> outcome = co_await m_homeRepo->setLessonProgress(lessonId);
    if (outcome.isFailure()) {
        // Kept before any emission, which a closed holder refuses: the report must not be lost.
        const bool kept = isNetworkFailure(outcome) && ProgressOutbox::keep(lessonId);
        const QString message =
            kept ? Localization::text(QStringLiteral("progress.kept")) : outcome.failureMessage();
        if (emitState(HomeState::LessonProgressError)) {
            AppToast::error(message);
        }
        co_return;
    }
    (void)emitState(HomeState::SubjectSuccess);
}

QCoro::Task<> HomeCubit::toggleLessonDownload(LessonModel lesson, LessonDownload::Place place) {
    auto self = keepAlive();
    QPointer<LessonDownloads> downloads = LessonDownloads::current();
    const QString lessonId = JsonFields::decimalText(lesson.id);
    if (!downloads || lessonId.isEmpty()) {
        co_return;
    }
    if (const LessonDownload* existing = downloads->find(lessonId)) {
        switch (existing->state()) {
            case LessonDownload::State::Queued:
            case LessonDownload::State::Downloading:
            case LessonDownload::State::Waiting:
                downloads->remove(lessonId);
                break;
            case LessonDownload::State::NoRoom:
            case LessonDownload::State::DiskFull:
            case LessonDownload::State::Failed:
                downloads->resume(lessonId);
                break;
            case LessonDownload::State::Complete:
                break;
        }
        co_return;
    }
    const Outcome<VideoModel> outcome = co_await m_homeRepo->getVideo(lessonId, readAbort());
    // Its screen was left, or the student signed out meanwhile: nobody asked for it any more.
    if (isClosed() || !downloads || downloads != LessonDownloads::current()) {
        co_return;
    }
    if (outcome.isFailure()) {
        AppToast::error(outcome.failureMessage());
        co_return;
    }
    // A second tap while the record came has already started it.
    if (downloads->find(lessonId) == nullptr &&
        downloads->download(lesson, outcome.valueOr(VideoModel()), place) == nullptr) {
        AppToast::error(Localization::text(QStringLiteral("downloads.failed_start")));
    }
}

QCoro::Task<> HomeCubit::lessonOpened(LessonModel lesson) {
    // Absent is not false.
    if (!lesson.progress.has_value() || *lesson.progress) {
        co_return;
    }
    co_await setLessonProgress(JsonFields::decimalText(lesson.id));
}

QCoro::Task<> HomeCubit::logout() {
    auto self = keepAlive();
    if (!emitState(HomeState::LogoutLoading)) {
        co_return;
    }
    m_logoutUnreachable = false;
    // What signing out would otherwise remove gets one chance to reach the service.
    m_reportsUnsent = co_await ProgressOutbox::sendWaiting() > 0;
    if (isClosed()) {
        // The dialog was closed before the logout was sent: the student stays.
        co_return;
    }
    const Outcome<QString> outcome = co_await m_homeRepo->logout();
    if (outcome.isFailure()) {
        m_logoutUnreachable = isNetworkFailure(outcome);
        const QString message = outcome.failureMessage();
        if (emitState(HomeState::LogoutError)) {
            AppToast::error(message);
        }
        co_return;
    }
    const QString message = outcome.valueOr(QString());
    // Before the settings go: they name the student whose data this is.
    (void)SignOutCleanup::removeLocalData();
    co_await CacheHelper::removeAll();
    // The student asked to leave and the service has ended the session: even when the dialog was
    // closed meanwhile (its holder refuses the state), the app starts over signed out.
    (void)emitState(HomeState::LogoutSuccess);
    AppToast::success(message);
    if (m_reportsUnsent) {
        AppToast::error(Localization::text(QStringLiteral("logout.unsent")));
    }
    AppNavigator::remove(AppRoute::splash());
}

QCoro::Task<> HomeCubit::signOutHere() {
    auto self = keepAlive();
    if (!emitState(HomeState::LogoutLoading)) {
        co_return;
    }
    (void)SignOutCleanup::removeLocalData();
    co_await CacheHelper::removeAll();
    (void)emitState(HomeState::LogoutSuccess);
    AppToast::success(Localization::text(QStringLiteral("logout.signed_out_here")));
    AppNavigator::remove(AppRoute::splash());
}

bool HomeCubit::isNetworkFailure(const Outcome<QString>& outcome) {
    return outcome.fold([](const Failure& failure) { return failure.isNetworkFailure(); },
                        [](const QString&) { return false; });
}
