/*
 * Converts the sign-in answer, a token plus an optional nested user, to and from JSON.
 */
#include "core/shared/features/user/models/user_model.h"

UserModel UserModel::fromJson(const boost::json::object& object) {
    UserModel model;
    // A missing or null `user` leaves the field unset and never reaches User::fromJson.
    if (const auto* user = object.if_contains("user"); user != nullptr && !user->is_null()) {
        model.user = User::fromJson(JsonFields::object(*user, "user"));
    }
    model.token = JsonFields::text(object, "token");
    return model;
}

boost::json::object UserModel::toJson() const {
    boost::json::object object;
    if (user) {
        object["user"] = user->toJson();
    }
    object["token"] = JsonFields::toJson(token);
    return object;
}
