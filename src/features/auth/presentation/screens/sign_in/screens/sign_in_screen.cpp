#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"

#include "core/constant/app_images.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/image_widget.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

SignInScreen::SignInScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("signInScreen"));
    auto* logo =
        new ImageWidget(AppImages::logo, AppSize::getWidth(120), AppSize::getHeight(120), this);
    auto* title = new QLabel(Localization::text(QStringLiteral("sign_in.login")), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(AppSize::getSize(24), QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, AppColors::typographyHeading());
    title->setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(AppSize::height(16));
    column->addWidget(title);
    column->addStretch(1);
}
