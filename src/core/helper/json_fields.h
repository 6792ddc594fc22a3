#pragma once

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

// A JSON "number" that remembers whether it came as an integer or a real.
using JsonNumber = std::variant<qint64, double>;

// Reads and writes the optional, exactly-typed fields of the service's records. A field that is
// absent or null reads as nothing; a value of another kind throws std::runtime_error naming the
// field. Nothing is ever converted.
class JsonFields {
public:
    JsonFields() = delete;

    // The value as an object; throws when it is any other kind.
    static const boost::json::object& object(const boost::json::value& value,
                                             std::string_view what);

    static std::optional<QString> text(const boost::json::object& from, std::string_view key);
    static std::optional<qint64> integer(const boost::json::object& from, std::string_view key);
    static std::optional<JsonNumber> number(const boost::json::object& from, std::string_view key);
    static std::optional<bool> boolean(const boost::json::object& from, std::string_view key);
    // Any JSON value, kept as it is.
    static std::optional<boost::json::value> any(const boost::json::object& from,
                                                 std::string_view key);

    // One record per element of a JSON array, in order, each made by Record::fromJson; the first
    // failing element fails the whole list.
    template <typename Record>
    static QList<Record> list(const boost::json::value& json) {
        if (!json.is_array()) {
            throw std::runtime_error("a list of records is not a JSON array");
        }
        QList<Record> records;
        records.reserve(static_cast<qsizetype>(json.get_array().size()));
        for (const boost::json::value& element : json.get_array()) {
            records.append(Record::fromJson(element));
        }
        return records;
    }

    static boost::json::value toJson(const std::optional<QString>& value);
    static boost::json::value toJson(const std::optional<qint64>& value);
    static boost::json::value toJson(const std::optional<JsonNumber>& value);
    static boost::json::value toJson(const std::optional<bool>& value);
    static boost::json::value toJson(const std::optional<boost::json::value>& value);

    // The decimal text of an identifier: the digits of an integer; a real keeps its fraction
    // (7.0 gives "7.0"). Nothing gives the empty text.
    static QString decimalText(const std::optional<JsonNumber>& id);
    static QString decimalText(const std::optional<qint64>& id);
};
