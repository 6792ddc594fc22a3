#pragma once

// The catalogue states. The Subject* kinds serve all five fetches, not only the subjects.
enum class HomeState {
    HomeInitial,
    SubjectLoading,
    SubjectSuccess,
    SubjectError,
    LessonProgressLoading,
    LessonProgressError,
    LogoutLoading,
    LogoutSuccess,
    LogoutError,
};
