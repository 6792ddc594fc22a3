/*
 * Converts a subject record, its id and name, between a JSON object and SubjectModel.
 */
#include "features/home/data/models/subject_model.h"

SubjectModel SubjectModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonFields::object(json, "subject");
    SubjectModel record;
    // The id is read as an integer into a qint64, where the other catalogue records keep a
    // JsonNumber.
    record.id = JsonFields::integer(object, "id");
    record.name = JsonFields::text(object, "name");
    return record;
}

QList<SubjectModel> SubjectModel::fromJsonList(const boost::json::value& json) {
    return JsonFields::list<SubjectModel>(json);
}

boost::json::object SubjectModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonFields::toJson(id);
    json["name"] = JsonFields::toJson(name);
    return json;
}
