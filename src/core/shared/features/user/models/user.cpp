/*
 * Converts the user profile between the service's JSON object and the User fields, reading and
 * writing the same eleven keys through JsonFields.
 */
#include "core/shared/features/user/models/user.h"

User User::fromJson(const boost::json::object& object) {
    User user;
    // Each key is read as its own kind: id as a number, status as a boolean, and the rest as text.
    user.id = JsonFields::number(object, "id");
    user.name = JsonFields::text(object, "name");
    user.email = JsonFields::text(object, "email");
    user.username = JsonFields::text(object, "username");
    user.status = JsonFields::boolean(object, "status");
    user.type = JsonFields::text(object, "type");
    user.full_name = JsonFields::text(object, "full_name");
    user.grade_room = JsonFields::text(object, "grade_room");
    user.user_code = JsonFields::text(object, "user_code");
    user.gender = JsonFields::text(object, "gender");
    // The key must match the service's spelling, so it is read as spelled.
    user.avater = JsonFields::text(object, "avater");
    return user;
}

boost::json::object User::toJson() const {
    // Keys are inserted in the order fromJson reads them, and boost::json::object keeps that
    // insertion order.
    boost::json::object object;
    object["id"] = JsonFields::toJson(id);
    object["name"] = JsonFields::toJson(name);
    object["email"] = JsonFields::toJson(email);
    object["username"] = JsonFields::toJson(username);
    object["status"] = JsonFields::toJson(status);
    object["type"] = JsonFields::toJson(type);
    object["full_name"] = JsonFields::toJson(full_name);
    object["grade_room"] = JsonFields::toJson(grade_room);
    object["user_code"] = JsonFields::toJson(user_code);
    object["gender"] = JsonFields::toJson(gender);
    object["avater"] = JsonFields::toJson(avater);
    return object;
}
