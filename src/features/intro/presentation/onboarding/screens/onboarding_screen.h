#pragma once

#include <QWidget>
#include <memory>

class CustomButton;
class OnboardingCubit;
class PageView;
class TapLabel;

// The three onboarding pages with a skip control and a next/start button. It draws its holder's
// state and forwards taps; the holder lives as long as the screen.
class OnboardingScreen : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingScreen(QWidget* parent = nullptr);
    ~OnboardingScreen() override;

    OnboardingCubit* cubit() const { return m_cubit.get(); }

private:
    void redraw();

    std::shared_ptr<OnboardingCubit> m_cubit;
    TapLabel* m_skip;
    PageView* m_pager;
    CustomButton* m_button;
};
