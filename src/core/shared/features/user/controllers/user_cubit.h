#pragma once

#include "core/shared/features/user/controllers/user_state.h"
#include "core/state/state_holder.h"

// The application-wide user holder the root provides; it has no operations of its own.
class UserCubit : public StateHolder<UserState> {
    Q_OBJECT

public:
    UserCubit() : StateHolder<UserState>(UserState::UserInitial) {}
};
