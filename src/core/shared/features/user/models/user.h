#pragma once

#include "core/helper/json_fields.h"

#include <QString>
#include <boost/json/object.hpp>
#include <optional>

// The signed-in user's profile fields as the service sends them. Every field is optional; kinds are
// checked exactly and nothing is converted (fromJson throws std::runtime_error on a wrong kind).
class User {
public:
    static User fromJson(const boost::json::object& object);
    // All eleven keys in the service's order; absent fields as null.
    boost::json::object toJson() const;

    std::optional<JsonNumber> id;
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> username;
    std::optional<bool> status;
    std::optional<QString> type;
    std::optional<QString> full_name;
    std::optional<QString> grade_room;
    std::optional<QString> user_code;
    std::optional<QString> gender;
    std::optional<QString> avater;  // spelled so by the service
};
