/*
 * Builds the sign-in form under a widget that provides an AuthCubit. The form holds two text
 * fields bound to the holder's controllers and a login button, and it sends taps to the holder and
 * redraws on every emitted state. The holder owns the texts and the password's visibility; the
 * form only mirrors them, and redraw reads them back from the holder. Validation runs through the
 * holder's form key, which calls back into validate while the form exists.
 */
#include "features/auth/presentation/screens/sign_in/forms/sign_in_form.h"

#include "core/constant/app_icons.h"
#include "core/helper/keyboard_use.h"
#include "core/helper/localization.h"
#include "core/shared/widgets/custom_button.h"
#include "core/shared/widgets/custom_field_text.h"
#include "core/shared/widgets/custom_icon.h"
#include "core/style/app_size.h"
#include "features/auth/presentation/controllers/auth_cubit.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Keeps a field and the holder's text controller in step, the controller's text first.
void bindText(CustomFieldText* field, TextController* controller) {
    // The field takes the controller's text before the connection is made, so this setText cannot
    // write back into the controller.
    field->setText(controller->text());
    // The controller is the connection's receiver, so the link ends when onClose destroys the
    // controller.
    QObject::connect(field->lineEdit(), &QLineEdit::textChanged, controller,
                     &TextController::setText);
}

}  // namespace

SignInForm::SignInForm(QWidget* parent) : QWidget(parent), m_cubit(AuthCubit::get(parent)) {
    // Without a holder above, construction throws logic_error before any child widget is made.
    if (m_cubit == nullptr) {
        throw std::logic_error("SignInForm needs an AuthCubit above it");
    }
    setObjectName(QStringLiteral("signInForm"));

    CustomFieldText::Options userName;
    userName.label = Localization::text(QStringLiteral("sign_in.UserName"));
    userName.hint = Localization::text(QStringLiteral("sign_in.UserName_hint"));
    userName.prefixIcon = AppIcons::user;
    userName.keyboardType = CustomFieldText::KeyboardType::Text;
    userName.validator = &AppValidators::required;
    m_userName = new CustomFieldText(userName, this);
    m_userName->setObjectName(QStringLiteral("userNameField"));

    CustomFieldText::Options password;
    password.label = Localization::text(QStringLiteral("sign_in.Password"));
    password.hint = Localization::text(QStringLiteral("sign_in.Password_hint"));
    password.prefixIcon = AppIcons::lock;
    password.suffixIcon = m_cubit->obscurePassword() ? AppIcons::eyeOpen : AppIcons::eyeClosed;
    password.obscureText = m_cubit->obscurePassword();
    password.keyboardType = CustomFieldText::KeyboardType::VisiblePassword;
    password.validator = &AppValidators::required;
    m_password = new CustomFieldText(password, this);
    m_password->setObjectName(QStringLiteral("passwordField"));

    m_login = new CustomButton(Localization::text(QStringLiteral("sign_in.login")), this);
    m_login->setObjectName(QStringLiteral("loginButton"));

    bindText(m_userName, m_cubit->userNameController());
    bindText(m_password, m_cubit->passwordController());
    QPointer<SignInForm> self(this);
    // Through the QPointer, the callback returns true once the form is destroyed, instead of
    // touching a freed widget.
    m_cubit->formKey().bind([self] { return self ? self->validate() : true; });

    connect(m_password, &CustomFieldText::suffixTapped, m_cubit, &AuthCubit::updateObscurePassword);
    // The task starts and is not awaited; its keepAlive reference holds the cubit until the task
    // ends.
    connect(m_login, &CustomButton::clicked, m_cubit, [cubit = m_cubit] { cubit->signIn(); });
    // Every accepted emission redraws, repeats of the same state included.
    connect(m_cubit, &StateHolderBase::stateEmitted, this, &SignInForm::redraw);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSize::height(16));
    column->addWidget(m_userName);
    column->addWidget(m_password);
    column->addSpacing(AppSize::height(40));
    column->addWidget(m_login);
    // Called once here, so the icon, the loading flag and the focus match the holder's current
    // state before any emission.
    redraw();
}

// The holder may already be gone when the screen deletes its children; closing it unbound the form.
SignInForm::~SignInForm() = default;

bool SignInForm::validate() {
    // Both fields show their message, so no short-circuit here.
    const bool userNameValid = m_userName->validate();
    const bool passwordValid = m_password->validate();
    // The focus goes to the first field to put right, so the student can retry from there.
    if (!userNameValid) {
        m_userName->lineEdit()->setFocus(KeyboardUse::focusReason());
    } else if (!passwordValid) {
        m_password->lineEdit()->setFocus(KeyboardUse::focusReason());
    }
    return userNameValid && passwordValid;
}

void SignInForm::redraw() {
    const bool obscure = m_cubit->obscurePassword();
    m_password->setObscureText(obscure);
    m_password->setSuffixIcon(obscure ? AppIcons::eyeOpen : AppIcons::eyeClosed);
    // Uses the show text while the password is obscured and the hide text while it is visible.
    m_password->suffixIconWidget()->setAccessibleName(
        Localization::text(obscure ? QStringLiteral("sign_in.show_password")
                                   : QStringLiteral("sign_in.hide_password")));
    // Loading is shown only while the state is Loading; every later state turns it off.
    m_login->setLoading(m_cubit->state() == AuthStates::Loading);
    if (m_cubit->state() == AuthStates::Error) {
        // Signing in took the focus away; it comes back where the student can retry.
        CustomFieldText* field = m_cubit->failureConcernsPassword() ? m_password : m_userName;
        field->lineEdit()->setFocus(KeyboardUse::focusReason());
    }
}
