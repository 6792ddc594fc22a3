#include "core/helper/app_navigator.h"

#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/route_completion.h"

#include <stdexcept>

QCoro::Task<> AppNavigator::push(std::unique_ptr<QWidget> screen) {
    Navigator* navigator = s_navigator.data();
    if (!navigator) {
        co_return;
    }
    std::shared_ptr<RouteCompletion> completion = navigator->push(std::move(screen));
    co_await RouteCompletion::wait(std::move(completion));
}

QCoro::Task<> AppNavigator::remove(std::unique_ptr<QWidget> screen) {
    Navigator* navigator = s_navigator.data();
    if (!navigator) {
        co_return;
    }
    std::shared_ptr<RouteCompletion> completion = navigator->replaceAll(std::move(screen));
    co_await RouteCompletion::wait(std::move(completion));
}

void AppNavigator::pop() {
    if (Navigator* navigator = s_navigator.data()) {
        navigator->pop();
    }
}

void AppNavigator::dialog(std::unique_ptr<QWidget> content) {
    context()->showDialog(std::move(content));
}

Navigator* AppNavigator::context() {
    if (!s_navigator) {
        throw std::logic_error("Context is not available");
    }
    return s_navigator.data();
}

void AppNavigator::attach(Navigator* navigator) {
    s_navigator = navigator;
}

void AppNavigator::resetForTests() {
    s_navigator = nullptr;
}
