/*
 * Gives each route name a fresh screen widget, installs that mapping in AppNavigator, and turns
 * SessionNotice's expired signal into a replacement of the whole stack with the sign-in route. The
 * connection handle s_expired is shared by install and resetForTests, so each install drops the
 * earlier connection before making its own. resetForTests is registered with StaticState when this
 * file is statically initialised.
 */
#include "app_routes.h"

#include "core/helper/app_navigator.h"
#include "core/helper/static_state.h"
#include "core/network/remote/apis/session_notice.h"
#include "features/auth/presentation/screens/sign_in/screens/sign_in_screen.h"
#include "features/home/presentation/screens/downloads_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/intro/presentation/onboarding/screens/onboarding_screen.h"
#include "features/intro/presentation/splash/screens/splash_screen.h"

namespace {

// The installed turn of the expired notice into the sign-in route.
QMetaObject::Connection s_expired;

}  // namespace

// Each call builds a new widget that the caller owns; nullptr comes back only for a name outside
// the listed cases.
std::unique_ptr<QWidget> AppRoutes::screenFor(const AppRoute& route) {
    switch (route.name()) {
        case AppRoute::Name::Splash:
            return std::make_unique<SplashScreen>();
        case AppRoute::Name::Onboarding:
            return std::make_unique<OnboardingScreen>();
        case AppRoute::Name::SignIn:
            return std::make_unique<SignInScreen>();
        case AppRoute::Name::Home:
            return std::make_unique<HomeScreen>();
        case AppRoute::Name::Downloads:
            return std::make_unique<DownloadsScreen>();
    }
    // The switch has no default, so a compiler can warn when a route name is added to the enum but
    // not handled here.
    return nullptr;
}

void AppRoutes::install() {
    AppNavigator::setRouteTable(&AppRoutes::screenFor);
    // Without this, a second install would leave two connections and each expired notice would
    // call remove twice; disconnecting an empty handle does nothing.
    QObject::disconnect(s_expired);
    SessionNotice& notice = SessionNotice::instance();
    // A direct call: the stack is replaced before the refused answer reaches its caller.
    s_expired = QObject::connect(
        &notice, &SessionNotice::expired, &notice, [] { AppNavigator::remove(AppRoute::signIn()); },
        Qt::DirectConnection);
}

void AppRoutes::resetForTests() {
    QObject::disconnect(s_expired);
    s_expired = {};
}

// The flag exists only so that the registration runs at static initialisation.
[[maybe_unused]] const bool kAppRoutesResetRegistered =
    StaticState::add("AppRoutes", &AppRoutes::resetForTests);
