#pragma once

#include <functional>
#include <memory>

class AuthRepo;
class HomeRepo;

// Where screens get the repositories their state holders work through: the service's own by
// default; tests put scripted ones in their place with the setters, and StaticState::resetAll()
// puts the service's back.
class Repositories {
public:
    using AuthFactory = std::function<std::shared_ptr<AuthRepo>()>;
    using HomeFactory = std::function<std::shared_ptr<HomeRepo>()>;

    Repositories() = delete;

    // A new repository each call, as each screen owns its own.
    static std::shared_ptr<AuthRepo> auth();
    static std::shared_ptr<HomeRepo> home();

    // Test hooks; an empty factory means the service's own repository.
    static void setAuthForTests(AuthFactory factory);
    static void setHomeForTests(HomeFactory factory);
    static void resetForTests();

private:
    static inline AuthFactory s_auth;
    static inline HomeFactory s_home;
};
