#pragma once

#include "core/helper/json_fields.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>

// A lesson of a unit. `progress` absent is not the same as false.
// Fields are named after their JSON keys. Every field is optional; kinds are checked exactly
// and never converted; fromJson throws std::runtime_error on a wrong kind and makes no partial
// record.
struct LessonModel {
    std::optional<JsonNumber> id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<bool> status;
    std::optional<QString> unit;
    std::optional<bool> progress;
    std::optional<JsonNumber> period_in_seconds;
    std::optional<QString> formatted_period;

    static LessonModel fromJson(const boost::json::value& json);
    // One record per element, in order; any failing element fails the whole list.
    static QList<LessonModel> fromJsonList(const boost::json::value& json);
    // Every key of the record, in its order; absent fields as null.
    boost::json::object toJson() const;
};
