#pragma once

#include <QString>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

// JSON values as text, where a value has to go out as text (form fields, query parameters, the
// lines of a failure message).
class JsonValueText {
public:
    JsonValueText() = delete;

    // Text unchanged, integers in decimal, reals with their fraction ("7.0"), true/false, "null",
    // and arrays and objects as their JSON text.
    static QString text(const boost::json::value& value);

    static QString toQString(const boost::json::string& text);
    static boost::json::string toJsonString(const QString& text);
};
