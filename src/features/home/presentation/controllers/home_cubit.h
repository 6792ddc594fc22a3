#pragma once

#include "core/state/provided_holder.h"
#include "core/state/state_holder.h"
#include "features/home/data/repo/home_repo.h"
#include "features/home/data/repo/lesson_download.h"
#include "features/home/presentation/controllers/home_state.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The holder behind each catalogue screen, the video screen and the logout dialog: one per screen,
// over its own repository. It keeps the last list or video it received, shows failures as error
// toasts, and carries out the progress report and the logout.
class HomeCubit : public StateHolder<HomeState>, public ProvidedHolder<HomeCubit> {
    Q_OBJECT

public:
    ~HomeCubit() override;

    // Each emits SubjectLoading at once, then SubjectSuccess with its field set, or SubjectError
    // followed by an error toast. A failed fetch keeps the field as it was. Closing the holder
    // aborts a fetch under way, which then ends with no state, no toast and no log line.
    QCoro::Task<> getSubjects();
    QCoro::Task<> getCourses(QString subjectId);
    QCoro::Task<> getUnits(QString courseId);
    QCoro::Task<> getLessons(QString unitId);
    QCoro::Task<> getVideo(QString lessonId);

    // LessonProgressLoading, then SubjectSuccess (no toast, no field changes) or
    // LessonProgressError with an error toast. Once sent it runs to its end, closed holder or not.
    // A report that failed for a network reason is kept by ProgressOutbox, and the toast says it
    // will be sent later.
    QCoro::Task<> setLessonProgress(QString lessonId);
    // A lesson was opened: its progress is reported (as above) only when the service marks it as
    // not started; a lesson with no mark at all is not reported.
    QCoro::Task<> lessonOpened(LessonModel lesson);

    // The download action of a lesson's row: starts the download (after asking the service for
    // the lesson's video record, which leaves the holder's state alone), cancels one under way,
    // resumes one that stopped; a kept lesson needs nothing. A failure is an error toast.
    QCoro::Task<> toggleLessonDownload(LessonModel lesson, LessonDownload::Place place);

    // LogoutLoading; the waiting progress reports are sent once; then the logout request. On
    // success the student's local data and the whole store are cleared, LogoutSuccess follows with
    // the service's message as a success toast and a new splash screen as the only route; on
    // failure LogoutError and an error toast, with nothing cleared.
    QCoro::Task<> logout();
    // The service could not be reached: signs out on this computer only (local data, session and
    // settings removed), with a notice that says so, and starts over at the splash screen.
    QCoro::Task<> signOutHere();
    // After LogoutError: the logout failed for a network reason, so signOutHere is offered.
    bool logoutUnreachable() const { return m_logoutUnreachable; }
    // Since the last logout try: some waiting progress reports could not be sent.
    bool reportsUnsent() const { return m_reportsUnsent; }

    HomeRepo& homeRepo() { return *m_homeRepo; }
    const QList<SubjectModel>& subjects() const { return m_subjects; }
    const QList<CourseModel>& courses() const { return m_courses; }
    const QList<UnitModel>& units() const { return m_units; }
    const QList<LessonModel>& lessons() const { return m_lessons; }
    const std::optional<VideoModel>& video() const { return m_video; }

private:
    template <typename T, typename... Args>
    friend std::shared_ptr<T> makeHolder(Args&&... args);
    explicit HomeCubit(std::shared_ptr<HomeRepo> homeRepo);

    static bool isNetworkFailure(const Outcome<QString>& outcome);

    template <typename T, typename Field>
    QCoro::Task<> fetch(std::function<QCoro::Task<Outcome<T>>()> request, Field HomeCubit::*field);

    std::shared_ptr<HomeRepo> m_homeRepo;
    QList<SubjectModel> m_subjects;
    QList<CourseModel> m_courses;
    QList<UnitModel> m_units;
    QList<LessonModel> m_lessons;
    std::optional<VideoModel> m_video;
    bool m_logoutUnreachable = false;
    bool m_reportsUnsent = false;
};
