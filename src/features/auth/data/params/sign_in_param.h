#pragma once

#include <QString>
#include <boost/json/object.hpp>

// What the student typed into the sign-in form, untrimmed.
class SignInParam {
public:
    QString password;
    QString username;

    // The request fields in order: password, username, imie (the device model, null when the
    // device facts have none).
    boost::json::object toJson() const;
};
