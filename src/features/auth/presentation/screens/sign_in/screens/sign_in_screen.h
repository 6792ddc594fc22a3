#pragma once

#include <QWidget>

// Stands in for the sign-in screen until it is built; it only marks its place in the stack.
class SignInScreen : public QWidget {
    Q_OBJECT

public:
    explicit SignInScreen(QWidget* parent = nullptr);
};
