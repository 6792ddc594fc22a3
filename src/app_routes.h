#pragma once

#include "core/helper/app_route.h"

#include <QWidget>
#include <memory>

// The route table: the one place that knows which screen each route shows. Holders, screens of
// another feature and the network layer only name a route (AppRoute); the application root
// installs this table when it attaches the navigator.
class AppRoutes {
public:
    AppRoutes() = delete;

    // A new screen for `route`.
    static std::unique_ptr<QWidget> screenFor(const AppRoute& route);

    // Makes AppNavigator build route screens with screenFor, and turns SessionNotice's expired
    // notice into the sign-in route, replacing the whole stack. Installing again replaces the
    // earlier installation.
    static void install();

    // Test hook: the expired notice no longer leads anywhere.
    static void resetForTests();
};
