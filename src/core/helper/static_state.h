#pragma once

#include <QStringList>
#include <vector>

// One list of how to put every piece of program-wide state (the static services, the caches kept
// for the whole run, the test hooks) back to its unstarted state. Each owner registers its reset
// from its own source file when the program loads, so a test can start each case from a clean
// program with one call and nothing is forgotten by a hand-kept list. The program itself never
// resets anything.
class StaticState {
public:
    using Reset = void (*)();

    StaticState() = delete;

    // Registers `reset` under `name` (once per reset function). Returns true, so that it can
    // initialise a constant at namespace scope, named after its class so that two of them can share
    // a unity build's batch:
    //     [[maybe_unused]] const bool kNameResetRegistered =
    //         StaticState::add("Name", &Name::resetForTests);
    static bool add(const char* name, Reset reset);
    // Runs every registered reset, in the order they were registered.
    static void resetAll();
    // The registered names, in that order.
    static QStringList names();

private:
    struct Entry {
        const char* name;
        Reset reset;
    };

    // Made on first use, so registering from another file's static initialisation is safe
    // whatever order the files are initialised in. It holds plain pointers and is never reset.
    static std::vector<Entry>& entries();
};
