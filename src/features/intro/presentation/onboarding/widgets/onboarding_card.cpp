/*
 * Lays out one onboarding page as a vertical column: the picture, then the title, then the
 * description, with fixed gaps between them. Equal stretches above and below centre the group, and
 * the page's fields are copied into the widgets once, when the card is built.
 */
#include "features/intro/presentation/onboarding/widgets/onboarding_card.h"

#include "core/shared/widgets/elided_label.h"
#include "core/shared/widgets/image_widget.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QVBoxLayout>

OnboardingCard::OnboardingCard(const OnboardingModel& page, QWidget* parent)
    : QWidget(parent),
      m_title(new ElidedLabel(page.title, 3, this)),
      m_description(new ElidedLabel(page.description, 3, this)) {
    setObjectName(QStringLiteral("onboardingCard"));
    auto* picture =
        new ImageWidget(page.image, ImageWidget::kFullWidth, AppSize::getHeight(280), this);

    m_title->setObjectName(QStringLiteral("onboardingTitle"));
    m_title->setFont(AppTheme::font(AppSize::getSize(24), QFont::DemiBold));
    m_title->setColor(AppColors::typographyHeading());
    // The title and the description are centred and top-aligned, so text on fewer lines stays
    // under the picture.
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_description->setObjectName(QStringLiteral("onboardingDescription"));
    m_description->setFont(AppTheme::font(AppSize::getSize(16), QFont::Normal));
    m_description->setColor(AppColors::descriptionGrey());
    m_description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* column = new QVBoxLayout(this);
    // Padding on the sides only; the stretches handle the vertical space.
    column->setContentsMargins(AppSize::padding({.horizontal = 16}).toMargins());
    column->setSpacing(0);
    // This stretch and the one at the end share the spare height equally, which keeps the group
    // vertically centred.
    column->addStretch(1);
    column->addWidget(picture);
    column->addSpacing(AppSize::height(32));
    column->addWidget(m_title);
    column->addSpacing(AppSize::height(12));
    column->addWidget(m_description);
    column->addStretch(1);
}
