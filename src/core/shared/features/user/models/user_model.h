#pragma once

#include "core/shared/features/user/models/user.h"

#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// The pair the sign-in answers with: the session token and the user.
class UserModel {
public:
    static UserModel fromJson(const boost::json::object& object);
    // `user` only when present, then `token` always (null when absent).
    boost::json::object toJson() const;

    std::optional<User> user;
    std::optional<QString> token;
};
