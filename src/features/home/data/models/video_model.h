#pragma once

#include "core/helper/json_fields.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>

// The video of a lesson; `data` is kept exactly as the service sent it.
// Fields are named after their JSON keys. Every field is optional; kinds are checked exactly
// and never converted; fromJson throws std::runtime_error on a wrong kind and makes no partial
// record.
struct VideoModel {
    std::optional<JsonNumber> id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> created_by;
    std::optional<boost::json::value> data;
    std::optional<bool> published;
    std::optional<QString> file_type;
    std::optional<QString> path;

    static VideoModel fromJson(const boost::json::value& json);
    // Every key of the record, in its order; absent fields as null.
    boost::json::object toJson() const;
};
