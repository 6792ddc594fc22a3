/*
 * Keeps the registry of reset functions in one function-local vector. add() appends a function
 * that is not yet listed, resetAll() runs the functions in order, and names() lists their names in
 * the same order.
 */
#include "core/helper/static_state.h"

#include <algorithm>

std::vector<StaticState::Entry>& StaticState::entries() {
    static std::vector<Entry> list;
    return list;
}

bool StaticState::add(const char* name, Reset reset) {
    std::vector<Entry>& list = entries();
    // Duplicates are found by function pointer, not by name. A second add of the same function
    // keeps the first name it was given.
    const bool known = std::any_of(list.begin(), list.end(),
                                   [reset](const Entry& entry) { return entry.reset == reset; });
    if (!known) {
        list.push_back({name, reset});
    }
    return true;
}

void StaticState::resetAll() {
    // By index: a reset that registers something on its way must not invalidate the walk.
    for (std::size_t i = 0; i < entries().size(); ++i) {
        entries()[i].reset();
    }
}

QStringList StaticState::names() {
    QStringList result;
    for (const Entry& entry : entries()) {
        result << QString::fromLatin1(entry.name);
    }
    return result;
}
