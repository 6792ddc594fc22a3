#pragma once

#include "core/helper/app_route.h"
#include "core/shared/widgets/navigator.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

// Reaches the application frame's one navigator from anywhere (screens, state holders). Before a
// navigator is attached push, remove and pop do nothing.
class AppNavigator {
public:
    // Builds the screen of a route. The application layer installs the one table at start-up.
    using RouteTable = std::function<std::unique_ptr<QWidget>(const AppRoute&)>;

    AppNavigator() = delete;

    // Pushes `screen`; completes when that route has been popped (or dropped by remove, or the
    // navigator has gone). Callers usually discard the task.
    static QCoro::Task<> push(std::unique_ptr<QWidget> screen);
    // Pushes `screen` and drops every other route, dialogs included; completes like push.
    static QCoro::Task<> remove(std::unique_ptr<QWidget> screen);
    // The same for the screen the route table builds for `route`. Without a navigator nothing is
    // built; without a table nothing happens and a warning is logged.
    static QCoro::Task<> push(AppRoute route);
    static QCoro::Task<> remove(AppRoute route);
    // Pops the topmost route, a dialog or a screen.
    static void pop();
    // Shows `content` as a modal dialog over a dimmed barrier that ignores taps; pop() closes it.
    static void dialog(std::unique_ptr<QWidget> content);

    // Throws std::logic_error("Context is not available") when no navigator is attached.
    static Navigator* context();

    static void attach(Navigator* navigator);
    static void setRouteTable(RouteTable table);
    // Detaches the navigator and forgets the route table.
    static void resetForTests();

private:
    // Null when there is no navigator to show it or no table to build it.
    static std::unique_ptr<QWidget> screenFor(const AppRoute& route);

    static inline QPointer<Navigator> s_navigator;
    static inline RouteTable s_routeTable;
};
