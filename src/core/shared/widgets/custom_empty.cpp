/*
 * Builds the empty-list panel: a picture centred above a one-line message in the subtitle colour,
 * pushed down by a fixed gap from the top. A stretch below keeps both at the top when the panel is
 * taller than they need.
 */
#include "core/shared/widgets/custom_empty.h"

#include "core/constant/app_svg.h"
#include "core/shared/widgets/custom_svg.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

CustomEmpty::CustomEmpty(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customEmpty"));
    auto* picture = new CustomSvg(AppSvg::empty, AppSize::getHeight(260), std::nullopt, this);
    // Fixed English text on purpose: it is the same in every language.
    auto* text = new QLabel(QStringLiteral("Nothing here!"), this);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setFont(AppTheme::font(AppSize::getSize(14), QFont::Medium));
    QPalette palette = text->palette();
    // QLabel draws its text with the WindowText role, so this sets the message colour without a
    // style sheet.
    palette.setColor(QPalette::WindowText, AppColors::typographySubtitle());
    text->setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The fixed top gap comes before the picture; the only stretch is at the bottom, so extra
    // height never moves the picture.
    column->addSpacing(AppSize::height(125));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(AppSize::height(6));
    column->addWidget(text);
    // Soaks up all leftover height below the message.
    column->addStretch(1);
}
