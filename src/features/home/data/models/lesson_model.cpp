#include "features/home/data/models/lesson_model.h"

LessonModel LessonModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonReader::asObject(json, "lesson");
    LessonModel record;
    record.id = JsonReader::number(object, "id");
    record.name = JsonReader::text(object, "name");
    record.description = JsonReader::text(object, "description");
    record.status = JsonReader::boolean(object, "status");
    record.unit = JsonReader::text(object, "unit");
    record.progress = JsonReader::boolean(object, "progress");
    record.period_in_seconds = JsonReader::number(object, "period_in_seconds");
    record.formatted_period = JsonReader::text(object, "formatted_period");
    return record;
}

QList<LessonModel> LessonModel::fromJsonList(const boost::json::value& json) {
    return JsonReader::list<LessonModel>(json);
}

boost::json::object LessonModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonReader::toValue(id);
    json["name"] = JsonReader::toValue(name);
    json["description"] = JsonReader::toValue(description);
    json["status"] = JsonReader::toValue(status);
    json["unit"] = JsonReader::toValue(unit);
    json["progress"] = JsonReader::toValue(progress);
    json["period_in_seconds"] = JsonReader::toValue(period_in_seconds);
    json["formatted_period"] = JsonReader::toValue(formatted_period);
    return json;
}
