#pragma once

// A place in the program that code below the application layer asks to go to: holders, screens
// of another feature and the network layer name the route, and the application's route table
// (AppRoutes, beside the application root) builds its screen. None of today's routes takes an
// argument; a route that needs one carries it here.
class AppRoute {
public:
    enum class Name { Splash, Onboarding, SignIn, Home, Downloads };

    static AppRoute splash() { return AppRoute(Name::Splash); }
    static AppRoute onboarding() { return AppRoute(Name::Onboarding); }
    static AppRoute signIn() { return AppRoute(Name::SignIn); }
    static AppRoute home() { return AppRoute(Name::Home); }
    // The downloaded lessons, reachable with no network (from the no-internet notice too).
    static AppRoute downloads() { return AppRoute(Name::Downloads); }

    Name name() const { return m_name; }

    bool operator==(const AppRoute&) const = default;

private:
    explicit AppRoute(Name name) : m_name(name) {}

    Name m_name;
};
