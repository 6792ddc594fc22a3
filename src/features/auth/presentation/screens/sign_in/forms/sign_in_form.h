#pragma once

#include <QWidget>

class AuthCubit;
class CustomButton;
class CustomFieldText;

// The user-name and password fields and the login button, redrawn from the provided AuthCubit on
// every state it emits. Only the button signs in; Enter in a field does not.
class SignInForm : public QWidget {
    Q_OBJECT

public:
    // `parent` must be inside a widget that provides an AuthCubit.
    explicit SignInForm(QWidget* parent);
    ~SignInForm() override;

    CustomFieldText* userNameField() const { return m_userName; }
    CustomFieldText* passwordField() const { return m_password; }
    CustomButton* loginButton() const { return m_login; }

private:
    void redraw();
    bool validate();

    AuthCubit* m_cubit;
    CustomFieldText* m_userName;
    CustomFieldText* m_password;
    CustomButton* m_login;
};
