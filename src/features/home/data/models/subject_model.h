#pragma once

#include "core/helper/json_fields.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>

// A subject of the signed-in student.
// Fields are named after their JSON keys. Every field is optional; kinds are checked exactly
// and never converted; fromJson throws std::runtime_error on a wrong kind and makes no partial
// record.
struct SubjectModel {
    std::optional<qint64> id;
    std::optional<QString> name;

    static SubjectModel fromJson(const boost::json::value& json);
    // One record per element, in order; any failing element fails the whole list.
    static QList<SubjectModel> fromJsonList(const boost::json::value& json);
    // Every key of the record, in its order; absent fields as null.
    boost::json::object toJson() const;
};
