#include "core/shared/features/user/models/user.h"

User User::fromJson(const boost::json::object& object) {
    User user;
    user.id = JsonReader::number(object, "id");
    user.name = JsonReader::text(object, "name");
    user.email = JsonReader::text(object, "email");
    user.username = JsonReader::text(object, "username");
    user.status = JsonReader::boolean(object, "status");
    user.type = JsonReader::text(object, "type");
    user.full_name = JsonReader::text(object, "full_name");
    user.grade_room = JsonReader::text(object, "grade_room");
    user.user_code = JsonReader::text(object, "user_code");
    user.gender = JsonReader::text(object, "gender");
    user.avater = JsonReader::text(object, "avater");
    return user;
}

boost::json::object User::toJson() const {
    boost::json::object object;
    object["id"] = JsonReader::toValue(id);
    object["name"] = JsonReader::toValue(name);
    object["email"] = JsonReader::toValue(email);
    object["username"] = JsonReader::toValue(username);
    object["status"] = JsonReader::toValue(status);
    object["type"] = JsonReader::toValue(type);
    object["full_name"] = JsonReader::toValue(full_name);
    object["grade_room"] = JsonReader::toValue(grade_room);
    object["user_code"] = JsonReader::toValue(user_code);
    object["gender"] = JsonReader::toValue(gender);
    object["avater"] = JsonReader::toValue(avater);
    return object;
}
