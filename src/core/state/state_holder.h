#pragma once

#include "core/state/state_holder_base.h"

// A holder of one current state of the enum S. The initial state is not delivered; every later
// emission is, also when it repeats the current kind.
template <typename S>
class StateHolder : public StateHolderBase {
public:
    using State = S;

    S state() const { return m_state; }

protected:
    explicit StateHolder(S initial) : m_state(initial) {}

    // Sets and delivers the state. Returns false on a closed holder, which keeps its last state;
    // the caller stops its operation: `if (!emitState(S::Loading)) co_return;`.
    [[nodiscard]] bool emitState(S state) {
        if (isClosed()) {
            return deliver();
        }
        m_state = state;
        return deliver();
    }

private:
    S m_state;
};
