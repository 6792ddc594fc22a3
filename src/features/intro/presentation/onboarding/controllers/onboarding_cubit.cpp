/*
 * Drives the onboarding pager. The cubit holds the pages and a page controller sized to them.
 * updateIndex records the page the pager reports, and nextTap either animates one page forward or,
 * on the last page, runs skip. skip stores first_use as false and only then calls
 * AppNavigator::remove with the sign-in route. onClose disposes the controller.
 */
#include "features/intro/presentation/onboarding/controllers/onboarding_cubit.h"

#include "core/helper/app_navigator.h"
#include "core/network/local/cache/cache_helper.h"
#include "core/shared/widgets/page_controller.h"

// The page controller is built from m_pages.size(), so m_pages must be declared, and thus
// initialised, before m_pageController.
OnboardingCubit::OnboardingCubit()
    : StateHolder(OnboardingState::OnboardingInitial),
      m_pages(OnboardingModel::pages()),
      m_pageController(std::make_unique<PageController>(static_cast<int>(m_pages.size()))) {}

OnboardingCubit::~OnboardingCubit() = default;

void OnboardingCubit::updateIndex(int value) {
    // The pager is the source of the index; every change emits UpdateIndex, even if the value is
    // unchanged.
    m_index = value;
    (void)emitState(OnboardingState::UpdateIndex);
}

QCoro::Task<> OnboardingCubit::nextTap() {
    // self is held across the co_await below, so the cubit outlives the save.
    auto self = keepAlive();
    // With three pages, indices 0 and 1 animate forward, and index 2 finishes onboarding.
    if (m_index < m_pages.size() - 1) {
        // The pager reports the new page (and so calls updateIndex) as it moves.
        // The "ease" curve: cubic Bézier (0.25, 0.1) (0.25, 1).
        QEasingCurve ease(QEasingCurve::BezierSpline);
        ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
        m_pageController->animateToPage(m_index + 1, kStepMs, ease);
        co_return;
    }
    co_await skip();
}

QCoro::Task<> OnboardingCubit::skip() {
    auto self = keepAlive();
    const bool saved =
        co_await CacheHelper::save(QStringLiteral("first_use"), boost::json::value(false));
    // If the flag could not be saved, onboarding stays on screen and no navigation happens.
    if (!saved) {
        co_return;
    }
    AppNavigator::remove(AppRoute::signIn());
}

void OnboardingCubit::onClose() {
    // Called when the cubit closes, before the unique_ptr frees the controller in the destructor.
    m_pageController->dispose();
}
