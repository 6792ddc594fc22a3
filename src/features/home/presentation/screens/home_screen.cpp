#include "features/home/presentation/screens/home_screen.h"

#include "core/helper/localization.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeScreen"));
    auto* title = new QLabel(Localization::text(QStringLiteral("welcome")), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(AppSize::getSize(24), QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, AppColors::typographyHeading());
    title->setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->addWidget(title);
}
