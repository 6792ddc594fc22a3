/*
 * Builds a centred column of a picture, a wrapped bold message in black and a button that pushes
 * the downloads route through AppNavigator. The equal stretches above and below keep the group
 * vertically centred at any height, and the horizontal padding keeps the wrapped text off the
 * window's edges.
 */
#include "core/shared/widgets/no_internet_screen.h"

#include "core/constant/app_icons.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_route.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_svg.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

NoInternetScreen::NoInternetScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("noInternetScreen"));
    auto* picture =
        new CustomSvg(AppIcons::noInternet, AppSize::getHeight(100), AppSize::getWidth(200), this);
    auto* text = new QLabel(Localization::text(QStringLiteral("failure.no_internet")), this);
    text->setObjectName(QStringLiteral("noInternetText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(AppTheme::font(AppSize::getWidth(20), QFont::Bold));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    text->setPalette(palette);

    // Downloaded lessons play with no network: the way to them starts here.
    auto* downloads = new CustomButton(Localization::text(QStringLiteral("downloads.open")), this);
    downloads->setObjectName(QStringLiteral("noInternetDownloads"));
    // The accessible name is a copy of the button's text at this point; a later text change does
    // not carry over.
    downloads->setAccessibleName(downloads->text());
    // The lambda captures nothing; with `this` as the context object the connection ends when the
    // screen is destroyed.
    connect(downloads, &CustomButton::clicked, this,
            [] { AppNavigator::push(AppRoute::downloads()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSize::padding({.horizontal = 16}).toMargins());
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(AppSize::height(24));
    column->addWidget(downloads);
    column->addStretch(1);
}
