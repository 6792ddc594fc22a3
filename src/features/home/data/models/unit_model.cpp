#include "features/home/data/models/unit_model.h"

UnitModel UnitModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonReader::asObject(json, "unit");
    UnitModel record;
    record.id = JsonReader::number(object, "id");
    record.name = JsonReader::text(object, "name");
    record.description = JsonReader::text(object, "description");
    record.status = JsonReader::boolean(object, "status");
    record.course = JsonReader::text(object, "course");
    record.lesson_formatted_periods = JsonReader::text(object, "lesson_formatted_periods");
    return record;
}

QList<UnitModel> UnitModel::fromJsonList(const boost::json::value& json) {
    return JsonReader::list<UnitModel>(json);
}

boost::json::object UnitModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonReader::toValue(id);
    json["name"] = JsonReader::toValue(name);
    json["description"] = JsonReader::toValue(description);
    json["status"] = JsonReader::toValue(status);
    json["course"] = JsonReader::toValue(course);
    json["lesson_formatted_periods"] = JsonReader::toValue(lesson_formatted_periods);
    return json;
}
