/*
 * Hands out the repositories that screens use. When a test factory is set, each call returns that
 * factory's result; otherwise it returns a new service implementation.
 */
#include "features/repositories.h"

#include "core/helper/static_state.h"
#include "features/auth/data/repo/auth_repo_impel.h"
#include "features/home/data/repo/home_repo_impl.h"

std::shared_ptr<AuthRepo> Repositories::auth() {
    // An empty std::function tests false, so a null or reset factory falls through to the default.
    if (s_auth) {
        return s_auth();
    }
    return std::make_shared<AuthRepoImpel>();
}

std::shared_ptr<HomeRepo> Repositories::home() {
    if (s_home) {
        return s_home();
    }
    return std::make_shared<HomeRepoImpl>();
}

void Repositories::setAuthForTests(AuthFactory factory) {
    s_auth = std::move(factory);
}

void Repositories::setHomeForTests(HomeFactory factory) {
    s_home = std::move(factory);
}

void Repositories::resetForTests() {
    s_auth = nullptr;
    s_home = nullptr;
}

// Registers resetForTests with StaticState; the flag only holds the result of that call.
[[maybe_unused]] const bool kRepositoriesResetRegistered =
    StaticState::add("Repositories", &Repositories::resetForTests);
