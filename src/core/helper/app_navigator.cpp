/*
 * A static front for the one Navigator that screens and holders reach without holding it. The
 * navigator sits in a QPointer, so a destroyed navigator reads as null just like one never
 * attached. The route overloads build their screen through the installed table and then hand it to
 * the widget overloads. Those overloads await the RouteCompletion the navigator returns.
 * resetForTests is registered with StaticState at static initialisation.
 */
#include "core/helper/app_navigator.h"

#include "core/helper/log_categories.h"
#include "core/helper/static_state.h"
#include "core/shared/widgets/navigator.h"
#include "core/shared/widgets/route_completion.h"

#include <QDebug>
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
    // replaceAll is what sets remove apart from push: the new screen ends up as the only route.
    std::shared_ptr<RouteCompletion> completion = navigator->replaceAll(std::move(screen));
    co_await RouteCompletion::wait(std::move(completion));
}

QCoro::Task<> AppNavigator::push(AppRoute route) {
    // Building the screen first means a missing navigator or table ends the task here, before any
    // widget exists.
    std::unique_ptr<QWidget> screen = screenFor(route);
    if (!screen) {
        co_return;
    }
    co_await push(std::move(screen));
}

QCoro::Task<> AppNavigator::remove(AppRoute route) {
    std::unique_ptr<QWidget> screen = screenFor(route);
    if (!screen) {
        co_return;
    }
    co_await remove(std::move(screen));
}

std::unique_ptr<QWidget> AppNavigator::screenFor(const AppRoute& route) {
    // The navigator is checked before the table, so with no navigator there is neither a lookup
    // nor a warning.
    if (!s_navigator) {
        return nullptr;
    }
    if (!s_routeTable) {
        qCWarning(lcUi).noquote()
            << "navigation: no route table is installed; staying where we are";
        return nullptr;
    }
    return s_routeTable(route);
}

void AppNavigator::pop() {
    if (Navigator* navigator = s_navigator.data()) {
        navigator->pop();
    }
}

void AppNavigator::dialog(std::unique_ptr<QWidget> content) {
    // Unlike push and pop, this goes through context(), so showing a dialog with no navigator
    // attached throws std::logic_error.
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

void AppNavigator::setRouteTable(RouteTable table) {
    s_routeTable = std::move(table);
}

void AppNavigator::resetForTests() {
    s_navigator = nullptr;
    s_routeTable = nullptr;
}

// The bool exists only so that StaticState::add runs during static initialisation.
[[maybe_unused]] const bool kAppNavigatorResetRegistered =
    StaticState::add("AppNavigator", &AppNavigator::resetForTests);
