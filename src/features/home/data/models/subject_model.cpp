#include "features/home/data/models/subject_model.h"

SubjectModel SubjectModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonReader::asObject(json, "subject");
    SubjectModel record;
    record.id = JsonReader::integer(object, "id");
    record.name = JsonReader::text(object, "name");
    return record;
}

QList<SubjectModel> SubjectModel::fromJsonList(const boost::json::value& json) {
    return JsonReader::list<SubjectModel>(json);
}

boost::json::object SubjectModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonReader::toValue(id);
    json["name"] = JsonReader::toValue(name);
    return json;
}
