#include "core/shared/widgets/custom_error.h"

#include "core/constant/app_svg.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_svg.h"
#include "core/shared/widgets/focus_ring.h"
#include "core/shared/widgets/reload_chip.h"
#include "core/shared/widgets/tap_accessible.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

CustomError::CustomError(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customError"));
    setCursor(Qt::PointingHandCursor);

    auto* picture = new CustomSvg(AppSvg::error, AppSize::getHeight(225), std::nullopt, this);

    auto* title = new QLabel(Localization::text(QStringLiteral("core.error_title")), this);
    title->setObjectName(QStringLiteral("errorTitle"));
    title->setAlignment(Qt::AlignCenter);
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
    setFocusPolicy(Qt::TabFocus);
    TapAccessible::markTapTarget(this);
    setAccessibleName(chip->text());
    setAccessibleDescription(title->text() + QLatin1Char(' ') + description->text());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSize::width(16), 0, AppSize::width(16), 0);
    column->setSpacing(0);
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

// The labels inside ignore mouse presses, so every tap on the panel reaches these handlers.
void CustomError::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CustomError::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    event->accept();
    if (tap) {
        activate();
    }
}

void CustomError::activate() {
    Q_EMIT reloadRequested();
}

void CustomError::keyPressEvent(QKeyEvent* event) {
    if (!TapAccessible::takeTapKey(event, [this] { activate(); })) {
        QWidget::keyPressEvent(event);
    }
}

void CustomError::focusInEvent(QFocusEvent* event) {
    m_chip->setFocusRingShown(FocusRing::fromKeyboard(event->reason()));
    QWidget::focusInEvent(event);
}

void CustomError::focusOutEvent(QFocusEvent* event) {
    m_chip->setFocusRingShown(false);
    QWidget::focusOutEvent(event);
}
