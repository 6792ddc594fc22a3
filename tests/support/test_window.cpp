/*
 * Builds the window that widget tests use. The design size is set before any widget is made, the
 * Navigator is handed to the ToastHost that then owns it, and the window is shown before the
 * navigator, routes and toasts are attached.
 */
#include "support/test_window.h"

#include "app_routes.h"
#include "core/helper/app_navigator.h"
#include "core/helper/app_toast.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/toast_host.h"
#include "core/style/app_size.h"

#include <QSizeF>

TestWindow::TestWindow() : m_host(std::make_unique<ToastHost>()) {
    AppSize::setWindowSizeForTests(QSizeF(375, 768));
    auto navigator = std::make_unique<Navigator>();
    // The raw pointer is taken before ownership moves to the host, and it stays valid only while
    // m_host lives.
    m_navigator = navigator.get();
    m_host->setFrame(std::move(navigator));
    m_host->resize(375, 768);
    m_host->show();
    AppNavigator::attach(m_navigator);
    AppRoutes::install();
    AppToast::attach(m_host.get());
}

TestWindow::~TestWindow() {
    // The window is deleted before AppNavigator and AppToast are reset.
    m_host.reset();
    AppNavigator::resetForTests();
    AppToast::resetForTests();
}

QList<ToastNotice*> TestWindow::notices() const {
    return m_host->notices();
}
