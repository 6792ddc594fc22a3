#pragma once

#include "core/state/state_holder.h"
#include "features/intro/data/models/onboarding_model.h"
#include "features/intro/presentation/onboarding/controllers/onboarding_state.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <memory>

class PageController;

// The onboarding pages and the page shown. Finishing (or skipping) records that the onboarding
// has been seen and replaces the stack with the sign-in screen.
class OnboardingCubit : public StateHolder<OnboardingState> {
public:
    static constexpr int kStepMs = 250;

    OnboardingCubit();
    ~OnboardingCubit() override;

    int index() const { return m_index; }
    const QList<OnboardingModel>& pages() const { return m_pages; }
    PageController* pageController() const { return m_pageController.get(); }
    bool isLastPage() const { return m_index == m_pages.size() - 1; }

    void updateIndex(int value);
    // Moves to the next page over 250 ms, or finishes on the last page.
    QCoro::Task<> nextTap();
    // Saves `first_use` = false and, once that is written, replaces the stack with sign-in. A
    // failed write leaves the onboarding on screen; a further tap tries again.
    QCoro::Task<> skip();

protected:
    void onClose() override;

private:
    int m_index = 0;
    QList<OnboardingModel> m_pages;
    std::unique_ptr<PageController> m_pageController;
};
