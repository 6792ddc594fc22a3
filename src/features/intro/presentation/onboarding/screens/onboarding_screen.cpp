/*
 * Builds the onboarding screen from its state holder: a top row with the logo and a skip label, a
 * pager with one card per page model, and a next/start button. Taps and page changes are forwarded
 * to the holder, and each state the holder emits calls redraw, which sets the texts from the
 * current page. The holder is made here, and the destructor closes it.
 */
#include "features/intro/presentation/onboarding/screens/onboarding_screen.h"

#include "core/constant/app_images.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/focus_ring.h"
#include "core/shared/widgets/image_widget.h"
#include "core/shared/widgets/page_controller.h"
#include "core/shared/widgets/page_view.h"
#include "core/shared/widgets/tap_label.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/intro/presentation/onboarding/controllers/onboarding_cubit.h"
#include "features/intro/presentation/onboarding/widgets/onboarding_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtMath>

OnboardingScreen::OnboardingScreen(QWidget* parent)
    : QWidget(parent), m_cubit(makeHolder<OnboardingCubit>()) {
    setObjectName(QStringLiteral("onboardingScreen"));

    auto* logo =
        new ImageWidget(AppImages::logo, AppSize::getWidth(75), AppSize::getHeight(75), this);
    logo->setObjectName(QStringLiteral("onboardingLogo"));
    // Starts with no text; redraw fills it in, and empties it on the last page.
    m_skip = new TapLabel(QString(), this);
    m_skip->setObjectName(QStringLiteral("onboardingSkip"));
    m_skip->setFont(AppTheme::font(AppSize::getSize(14), QFont::Medium));
    QPalette palette = m_skip->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_skip->setPalette(palette);
    // Room for the focus ring, which is drawn on the label's edge: without it the ring crosses
    // the first and last letters.
    const int ringRoom = qCeil(2 * FocusRing::kWidth);
    // The same margin on all four sides, so the ring gets room wherever it crosses the label.
    m_skip->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    connect(m_skip, &TapLabel::tapped, this, [this] { m_cubit->skip(); });

    // Aligned to the end of the line: the left edge in right-to-left layouts.
    auto* top = new QHBoxLayout;
    top->setSpacing(AppSize::width(8));
    top->addStretch(1);
    top->addWidget(logo);
    // As tall as its text, so that the ring hugs the word rather than the whole row.
    top->addWidget(m_skip, 0, Qt::AlignVCenter);

    // The pager uses the holder's page controller, so a nextTap in the holder turns the page shown
    // here.
    m_pager = new PageView(m_cubit->pageController(), this);
    for (const OnboardingModel& page : m_cubit->pages()) {
        m_pager->addPage(std::make_unique<OnboardingCard>(page));
    }
    // Keeps the holder's index in step with every page change the controller reports, not only
    // those the button starts.
    connect(m_cubit->pageController(), &PageController::pageChanged, this,
            [this](int page) { m_cubit->updateIndex(page); });

    m_button = new CustomButton(QString(), this);
    m_button->setObjectName(QStringLiteral("onboardingButton"));
    // On the last page the same tap finishes the onboarding instead of turning the page.
    connect(m_button, &CustomButton::clicked, this, [this] { m_cubit->nextTap(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, AppSize::height(12), 0, AppSize::height(32));
    column->setSpacing(0);
    auto* topRow = new QWidget(this);
    topRow->setLayout(top);
    // The margins go on the row and the button only; the column has no side margins, so the pager
    // runs the full width.
    top->setContentsMargins(AppSize::margin().toMargins());
    column->addWidget(topRow);
    column->addWidget(m_pager, 1);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(AppSize::margin().toMargins());
    bottom->addWidget(m_button);
    column->addLayout(bottom);

    // The holder emits UpdateIndex on each page change, so the skip text and the button text
    // follow the page.
    connect(m_cubit.get(), &StateHolderBase::stateEmitted, this, &OnboardingScreen::redraw);
    // The first draw, before any state is emitted, shows page 0.
    redraw();
}

OnboardingScreen::~OnboardingScreen() {
    // Runs in the body, before the holder pointer is released and before the child widgets are
    // deleted.
    m_cubit->close();
}

void OnboardingScreen::redraw() {
    // With three pages the last index is 2, so the skip text is cleared and the button says start;
    // with no pages the last index is -1, so index 0 never counts as last.
    const bool last = m_cubit->isLastPage();
    m_skip->setText(last ? QString() : Localization::text(QStringLiteral("onboarding.skip")));
    m_button->setText(Localization::text(last ? QStringLiteral("onboarding.start")
                                              : QStringLiteral("onboarding.next")));
    m_button->update();
}
