/*
 * Builds the sign-in screen: a white background, then a column holding the title, the centred logo
 * and the sign-in form inside a vertical scroll area that fills the screen. The screen makes its
 * own AuthCubit, provides it to its children before the form is built, and closes it when the
 * screen is destroyed.
 */
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"

#include "core/constant/app_images.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/image_widget.h"
#include "core/shared/widgets/vertical_scroll_area.h"
#include "core/style/app_colors.h"
#include "core/style/app_size.h"
#include "core/style/app_theme.h"
#include "features/auth/presentation/controllers/auth_cubit.h"
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"
#include "features/repositories.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The cubit is made in the initializer list, so it exists before any child widget is built.
SignInScreen::SignInScreen(QWidget* parent)
    : QWidget(parent), m_cubit(makeHolder<AuthCubit>(Repositories::auth())) {
    setObjectName(QStringLiteral("signInScreen"));
    // Without auto-fill the palette's Window colour is not painted, and whatever lies behind the
    // screen shows through.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, AppColors::white());
    setPalette(background);
    // This must come before the SignInForm below is built, because the form requires an ancestor
    // that provides an AuthCubit.
    m_cubit->provideTo(this);

    auto* content = new QWidget(this);
    auto* title = new QLabel(Localization::text(QStringLiteral("sign_in.login")), content);
    title->setObjectName(QStringLiteral("signInTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(AppSize::getSize(20), QFont::DemiBold));
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, AppColors::appBarForeground());
    title->setPalette(ink);
    auto* logo =
        new ImageWidget(AppImages::logo, AppSize::getWidth(110), AppSize::getHeight(110), content);
    auto* form = new SignInForm(content);
    // The screen opens ready for typing: the focus it gets goes to the user-name field, so no
    // key the student presses is lost.
    setFocusProxy(form->userNameField()->lineEdit());

    auto* column = new QVBoxLayout(content);
    // The content gets a padding of 16 on every side, scaled through AppSize.
    column->setContentsMargins(AppSize::padding({.horizontal = 16, .vertical = 16}).toMargins());
    column->addWidget(title);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(form);
    // The stretch takes any spare height, so the title, logo and form stay together at the top of
    // a tall screen.
    column->addStretch(1);

    // The scroll area receives ownership of the content through the unique_ptr.
    auto* scroll = new VerticalScrollArea(std::unique_ptr<QWidget>(content), this);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the scroll area cover the whole screen, so the white background shows only
    // behind it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

SignInScreen::~SignInScreen() {
    // An operation still in flight keeps the holder alive; its later emissions are refused.
    m_cubit->close();
}
