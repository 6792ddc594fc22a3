/*
 * Converts a unit record between a JSON object and UnitModel. Its six keys are read with the
 * reader for each kind, and toJson writes them back in the same order.
 */
#include "features/home/data/models/unit_model.h"

UnitModel UnitModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonFields::object(json, "unit");
    UnitModel record;
    record.id = JsonFields::number(object, "id");
    record.name = JsonFields::text(object, "name");
    record.description = JsonFields::text(object, "description");
    record.status = JsonFields::boolean(object, "status");
    // The parent course arrives as text, not as an id or a nested record.
    record.course = JsonFields::text(object, "course");
    // The periods arrive as one string and are not split or parsed.
    record.lesson_formatted_periods = JsonFields::text(object, "lesson_formatted_periods");
    return record;
}

QList<UnitModel> UnitModel::fromJsonList(const boost::json::value& json) {
    return JsonFields::list<UnitModel>(json);
}

boost::json::object UnitModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonFields::toJson(id);
    json["name"] = JsonFields::toJson(name);
    json["description"] = JsonFields::toJson(description);
    json["status"] = JsonFields::toJson(status);
    json["course"] = JsonFields::toJson(course);
    json["lesson_formatted_periods"] = JsonFields::toJson(lesson_formatted_periods);
    return json;
}
