#pragma once

#include "features/auth/data/repo/auth_repo.h"

// Signs in through POST login with a multipart form; on 200 keeps the session token (text only)
// and every entry of the user object in the settings store.
class AuthRepoImpel : public AuthRepo {
public:
    QCoro::Task<Outcome<UserModel>> signIn(SignInParam param) override;
};
