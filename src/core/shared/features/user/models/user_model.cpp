#include "core/shared/features/user/models/user_model.h"

UserModel UserModel::fromJson(const boost::json::object& object) {
    UserModel model;
    if (const auto user = JsonReader::object(object, "user")) {
        model.user = User::fromJson(*user);
    }
    model.token = JsonReader::text(object, "token");
    return model;
}

boost::json::object UserModel::toJson() const {
    boost::json::object object;
    if (user) {
        object["user"] = user->toJson();
    }
    object["token"] = JsonReader::toValue(token);
    return object;
}
