#pragma once

#include "core/helper/json_fields.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>

// A unit of a course; `lesson_formatted_periods` comes formatted by the service.
// Fields are named after their JSON keys. Every field is optional; kinds are checked exactly
// and never converted; fromJson throws std::runtime_error on a wrong kind and makes no partial
// record.
struct UnitModel {
    std::optional<JsonNumber> id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<bool> status;
    std::optional<QString> course;
    std::optional<QString> lesson_formatted_periods;

    static UnitModel fromJson(const boost::json::value& json);
    // One record per element, in order; any failing element fails the whole list.
    static QList<UnitModel> fromJsonList(const boost::json::value& json);
    // Every key of the record, in its order; absent fields as null.
    boost::json::object toJson() const;
};
