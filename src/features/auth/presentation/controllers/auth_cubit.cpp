/*
 * Drives sign-in: it validates through the form key, emits Loading, awaits the repository's
 * outcome and emits Error or Success. Each time emitState returns false, the holder has closed in
 * the meantime and the step stops.
 */
#include "features/auth/presentation/controllers/auth_cubit.h"

#include "core/helper/app_helper.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"

#include <QVariant>
#include <QWidget>

AuthCubit::AuthCubit(std::shared_ptr<AuthRepo> authRepo)
    : StateHolder<AuthStates>(AuthStates::AuthInitial),
      m_authRepo(std::move(authRepo)),
      m_userNameController(std::make_unique<TextController>()),
      m_passwordController(std::make_unique<TextController>()) {}

AuthCubit::~AuthCubit() = default;

QCoro::Task<> AuthCubit::signIn() {
    // Held for the whole coroutine, so closing the screen during the await does not free this
    // object.
    auto self = keepAlive();
    AppHelper::closeKeyboard();
    if (isClosed() || !m_formKey.validate()) {
        co_return;
    }
    if (!emitState(AuthStates::Loading)) {
        co_return;
    }
    SignInParam param;
    param.password = m_passwordController->text();
    param.username = m_userNameController->text();
    const Outcome<UserModel> outcome = co_await m_authRepo->signIn(std::move(param));
    outcome.fold(
        [this](const Failure& failure) {
            // Set before Error is emitted, so the form's redraw reads the new value.
            m_failureConcernsPassword = failure.message().startsWith(QStringLiteral("password:"));
            if (!emitState(AuthStates::Error)) {
                return;
            }
            AppToast::error(failure.message());
        },
        [this](const UserModel&) {
            if (!emitState(AuthStates::Success)) {
                return;
            }
            // Not awaited: the task runs until the home screen leaves the stack.
            AppNavigator::remove(AppRoute::home());
        });
}

void AuthCubit::updateObscurePassword() {
    m_obscurePassword = !m_obscurePassword;
    (void)emitState(AuthStates::UpdateObscurePassword);
}

void AuthCubit::onClose() {
    // After unbinding, the form key no longer calls back into the form; the controllers are freed
    // here too.
    m_formKey.unbind();
    m_userNameController.reset();
    m_passwordController.reset();
}
