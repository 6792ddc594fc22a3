/*
 * Builds the failed-fetch panel as a single tap target: a picture, a bold title, a description in
 * the subtitle colour and the reload chip, stacked in one centred column. The panel's own tapped
 * signal is forwarded as reloadRequested, so a tap on the chip and a tap elsewhere end up the
 * same. The chip holds no focus of its own; focusRingChanged copies the panel's focus-ring state
 * onto it.
 */
#include "core/shared/widgets/custom_error.h"

#include "core/constant/app_svg.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_svg.h"
#include "core/shared/widgets/reload_chip.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

CustomError::CustomError(QWidget* parent) : TapTarget(parent) {
    setObjectName(QStringLiteral("customError"));
    // Every point of the panel is tappable, so the hand cursor covers all of it.
    setCursor(Qt::PointingHandCursor);

    auto* picture = new CustomSvg(AppSvg::error, AppSize::getHeight(225), std::nullopt, this);

    auto* title = new QLabel(Localization::text(QStringLiteral("core.error_title")), this);
    title->setObjectName(QStringLiteral("errorTitle"));
    title->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long localized title break onto more lines instead of widening the panel.
    title->setWordWrap(true);
    title->setFont(AppTheme::font(AppSize::getSize(16), QFont::Bold));

    auto* description = new QLabel(Localization::text(QStringLiteral("core.error_desc")), this);
    description->setObjectName(QStringLiteral("errorDescription"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    description->setFont(AppTheme::font(AppSize::getSize(14), QFont::Medium));
    QPalette palette = description->palette();
    palette.setColor(QPalette::WindowText, AppColors::typographySubtitle());
    description->setPalette(palette);

    m_chip = new ReloadChip(Localization::text(QStringLiteral("core.reload")), this);
    auto* chip = m_chip;
    // Tab focus only: the panel is one keyboard stop, and a mouse tap does not give it focus.
    setFocusPolicy(Qt::TabFocus);
    // The labels inside ignore mouse presses, so a tap anywhere on the panel reaches it.
    connect(this, &TapTarget::tapped, this, &CustomError::reloadRequested);
    // The chip's text names the panel. The description joins title and description with one space,
    // so "A" and "B" are read as "A B".
    setAccessibleName(chip->text());
    setAccessibleDescription(title->text() + QLatin1Char(' ') + description->text());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSize::width(16), 0, AppSize::width(16), 0);
    column->setSpacing(0);
    // Equal stretches above and below split any spare height, centring the block vertically. The
    // fixed gap is added below the top stretch.
    column->addStretch(1);
    column->addSpacing(AppSize::height(125));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(AppSize::height(30));
    column->addWidget(title);
    column->addSpacing(AppSize::height(6));
    column->addWidget(description);
    column->addSpacing(AppSize::height(16));
    column->addWidget(chip, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// The chip draws the panel's focus ring.
void CustomError::focusRingChanged() {
    // Runs whenever the panel's ring state changes, so the chip's ring always matches the panel's
    // focus.
    m_chip->setFocusRingShown(showsFocusRing());
}
