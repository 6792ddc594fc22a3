#pragma once

#include <optional>

// Where the splash screen goes once its animation has shown for three seconds.
class SplashRoute {
public:
    enum class Target { Home, Onboarding, SignIn };

    SplashRoute() = delete;

    // From the settings store: a stored token (any text) goes home; otherwise a `first_use` that
    // is missing or true goes to the onboarding; otherwise to sign-in. A `token` that is not
    // text or a `first_use` that is not a boolean gives nothing: there is no safe choice.
    static std::optional<Target> decide();
};
