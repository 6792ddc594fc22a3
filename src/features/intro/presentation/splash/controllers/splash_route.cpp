/*
 * Reads the stored token and `first_use` setting and maps them to the screen that follows the
 * splash, or to nothing when either has the wrong type.
 */
#include "features/intro/presentation/splash/controllers/splash_route.h"

#include "core/helper/log_categories.h"
#include "core/network/local/cache/cache_helper.h"

#include <QDebug>

std::optional<SplashRoute::Target> SplashRoute::decide() {
    const std::optional<SettingValue> token = CacheHelper::get(QStringLiteral("token"));
    // Both types are checked before any choice, so a `first_use` of the wrong type blocks the
    // route even when a token is stored.
    if (token && !std::holds_alternative<QString>(*token)) {
        qCWarning(lcStartup).noquote()
            << "splash: the stored token is not text; staying on the splash";
        return std::nullopt;
    }
    const std::optional<SettingValue> firstUse = CacheHelper::get(QStringLiteral("first_use"));
    if (firstUse && !std::holds_alternative<bool>(*firstUse)) {
        qCWarning(lcStartup).noquote()
            << "splash: first_use is not a boolean; staying on the splash";
        return std::nullopt;
    }
    if (token) {
        return Target::Home;
    }
    // For example, a missing `first_use` goes to onboarding, and a stored false goes to sign-in.
    if (!firstUse || std::get<bool>(*firstUse)) {
        return Target::Onboarding;
    }
    return Target::SignIn;
}
