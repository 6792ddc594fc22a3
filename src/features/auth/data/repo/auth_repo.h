#pragma once

#include "core/network/errors/outcome.h"
#include "core/shared/features/user/models/user_model.h"
#include "features/auth/data/params/sign_in_param.h"

#include <qcoro/qcorotask.h>

// Signs a student in with the service.
class AuthRepo {
public:
    virtual ~AuthRepo() = default;

    // Never throws: every failure comes back as the failure side.
    virtual QCoro::Task<Outcome<UserModel>> signIn(SignInParam param) = 0;
};
