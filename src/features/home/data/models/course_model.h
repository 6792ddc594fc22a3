#pragma once

#include "core/helper/json_fields.h"

#include <QList>
#include <QString>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>

// A course of a subject. `subject` and `teacher` name their parents as text.
// Fields are named after their JSON keys. Every field is optional; kinds are checked exactly
// and never converted; fromJson throws std::runtime_error on a wrong kind and makes no partial
// record.
struct CourseModel {
    std::optional<JsonNumber> id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<JsonNumber> price;
    std::optional<JsonNumber> educational_hours;
    std::optional<JsonNumber> total_subscriptions;
    std::optional<JsonNumber> total_exams_count;
    std::optional<QString> subject;
    std::optional<QString> teacher;
    std::optional<JsonNumber> teacher_id;
    std::optional<bool> available;
    std::optional<QString> student_status;
    std::optional<QString> image;

    static CourseModel fromJson(const boost::json::value& json);
    // One record per element, in order; any failing element fails the whole list.
    static QList<CourseModel> fromJsonList(const boost::json::value& json);
    // Every key of the record, in its order; absent fields as null.
    boost::json::object toJson() const;
};
