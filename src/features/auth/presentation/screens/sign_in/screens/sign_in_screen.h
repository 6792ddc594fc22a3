#pragma once

#include <QWidget>
#include <memory>

class AuthCubit;

// Where a student without a session lands: the title, the logo and the sign-in form, in one
// scrolling column. It owns the AuthCubit its form works with and closes it when it goes.
class SignInScreen : public QWidget {
    Q_OBJECT

public:
    explicit SignInScreen(QWidget* parent = nullptr);
    ~SignInScreen() override;

    AuthCubit* cubit() const { return m_cubit.get(); }

private:
    std::shared_ptr<AuthCubit> m_cubit;
};
