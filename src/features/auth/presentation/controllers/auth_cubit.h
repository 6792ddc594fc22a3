#pragma once

#include "core/helper/form_key.h"
#include "core/helper/text_controller.h"
#include "core/state/provided_holder.h"
#include "core/state/state_holder.h"
#include "features/auth/data/repo/auth_repo.h"
#include "features/auth/presentation/controllers/auth_state.h"

#include <qcoro/qcorotask.h>
#include <memory>

class QWidget;

// The sign-in screen's holder: the form's two texts, the password's visibility and the sign-in
// operation. Made with makeHolder<AuthCubit>(repo) by the screen, which provides it to its content.
class AuthCubit : public StateHolder<AuthStates>, public ProvidedHolder<AuthCubit> {
    Q_OBJECT

public:
    ~AuthCubit() override;

    // Validates the form; when valid, emits Loading, signs in and emits Success (then the home
    // screen replaces the stack) or Error (then the failure's message is shown as an error toast).
    QCoro::Task<> signIn();
    // Shows or hides the password; allowed in every state.
    void updateObscurePassword();

    AuthRepo& authRepo() { return *m_authRepo; }
    bool obscurePassword() const { return m_obscurePassword; }
    // After an Error: true when the failure's message concerns the password (the service's
    // "password: ..."), so the student retries there; else the user name is the place.
    bool failureConcernsPassword() const { return m_failureConcernsPassword; }
    FormKey& formKey() { return m_formKey; }
    // Null once the holder is closed.
    TextController* userNameController() const { return m_userNameController.get(); }
    TextController* passwordController() const { return m_passwordController.get(); }

protected:
    void onClose() override;

private:
    template <typename T, typename... Args>
    friend std::shared_ptr<T> makeHolder(Args&&... args);
    explicit AuthCubit(std::shared_ptr<AuthRepo> authRepo);

    std::shared_ptr<AuthRepo> m_authRepo;
    bool m_obscurePassword = true;
    bool m_failureConcernsPassword = false;
    FormKey m_formKey;
    std::unique_ptr<TextController> m_userNameController;
    std::unique_ptr<TextController> m_passwordController;
};
