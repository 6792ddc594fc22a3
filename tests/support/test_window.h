#pragma once

#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_host.h"

#include <QList>
#include <memory>

class ToastNotice;

// The application window as widget tests need it: a ToastHost around the one Navigator, sized
// to the 375 x 768 design frame (AppSize scales 1:1), shown, and attached to AppNavigator and
// AppToast, with the application's route table installed as the application root does. Dropping
// it deletes the window and detaches both.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    ToastHost* host() const { return m_host.get(); }
    Navigator* navigator() const { return m_navigator; }
    // The notices on screen now.
    QList<ToastNotice*> notices() const;

private:
    std::unique_ptr<ToastHost> m_host;
    Navigator* m_navigator;
};
