#pragma once

#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string_view>
#include <variant>

// A JSON number as records keep it: whether it was an integer or a real number.
using JsonNumber = std::variant<qint64, double>;

// Reads record fields out of JSON objects with exact kinds: an absent key and a JSON null give
// nothing, a value of another kind throws JsonKindError, and nothing is converted.
class JsonReader {
public:
    JsonReader() = delete;

    static std::optional<QString> text(const boost::json::object& object, std::string_view key);
    static std::optional<JsonNumber> number(const boost::json::object& object,
                                            std::string_view key);
    static std::optional<qint64> integer(const boost::json::object& object, std::string_view key);
    static std::optional<bool> boolean(const boost::json::object& object, std::string_view key);
    // The value itself when present and not null (any kind).
    static std::optional<boost::json::value> any(const boost::json::object& object,
                                                 std::string_view key);
    // The object under `key`; nothing when absent or null; throws when it is another kind.
    static std::optional<boost::json::object> object(const boost::json::object& object,
                                                     std::string_view key);

    // Values for toJson: an absent field becomes JSON null.
    static boost::json::value toValue(const std::optional<QString>& text);
    static boost::json::value toValue(const std::optional<JsonNumber>& number);
    static boost::json::value toValue(const std::optional<qint64>& integer);
    static boost::json::value toValue(const std::optional<bool>& flag);

    static QString toQString(const boost::json::string& text);
    static boost::json::string toJsonString(const QString& text);

    // A value as text: text unchanged, integers in decimal, reals with their fraction ("7.0"),
    // true/false, "null", and arrays and objects as their JSON text.
    static QString valueText(const boost::json::value& value);
    // The decimal text of a number; a real keeps its fraction ("7.0").
    static QString numberText(const JsonNumber& number);
};
