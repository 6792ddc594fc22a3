/*
 * Converts a lesson record between a JSON object and LessonModel. Each of the eight keys is read
 * with the reader for its kind, and toJson writes them back in the same order.
 */
#include "features/home/data/models/lesson_model.h"

LessonModel LessonModel::fromJson(const boost::json::value& json) {
    // Input that is not an object throws here, before any field is filled.
    const boost::json::object& object = JsonFields::object(json, "lesson");
    LessonModel record;
    record.id = JsonFields::number(object, "id");
    record.name = JsonFields::text(object, "name");
    record.description = JsonFields::text(object, "description");
    record.status = JsonFields::boolean(object, "status");
    record.unit = JsonFields::text(object, "unit");
    record.progress = JsonFields::boolean(object, "progress");
    // The raw seconds and the formatted text are read separately. Nothing here checks that they
    // agree.
    record.period_in_seconds = JsonFields::number(object, "period_in_seconds");
    record.formatted_period = JsonFields::text(object, "formatted_period");
    return record;
}

QList<LessonModel> LessonModel::fromJsonList(const boost::json::value& json) {
    return JsonFields::list<LessonModel>(json);
}

boost::json::object LessonModel::toJson() const {
    // The insertion order below sets the key order of the output.
    boost::json::object json;
    json["id"] = JsonFields::toJson(id);
    json["name"] = JsonFields::toJson(name);
    json["description"] = JsonFields::toJson(description);
    json["status"] = JsonFields::toJson(status);
    json["unit"] = JsonFields::toJson(unit);
    json["progress"] = JsonFields::toJson(progress);
    json["period_in_seconds"] = JsonFields::toJson(period_in_seconds);
    json["formatted_period"] = JsonFields::toJson(formatted_period);
    return json;
}
