/*
 * Converts a lesson's video record between a JSON object and VideoModel. Only single records are
 * read here: there is no list form.
 */
#include "features/home/data/models/video_model.h"

VideoModel VideoModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonFields::object(json, "video");
    VideoModel record;
    record.id = JsonFields::number(object, "id");
    record.name = JsonFields::text(object, "name");
    record.description = JsonFields::text(object, "description");
    record.created_by = JsonFields::text(object, "created_by");
    // The data key accepts a value of any kind, so an object, array or number is kept unchanged.
    record.data = JsonFields::any(object, "data");
    record.published = JsonFields::boolean(object, "published");
    record.file_type = JsonFields::text(object, "file_type");
    record.path = JsonFields::text(object, "path");
    return record;
}

boost::json::object VideoModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonFields::toJson(id);
    json["name"] = JsonFields::toJson(name);
    json["description"] = JsonFields::toJson(description);
    json["created_by"] = JsonFields::toJson(created_by);
    // The stored value goes back out as it came in. An absent value is written as null.
    json["data"] = JsonFields::toJson(data);
    json["published"] = JsonFields::toJson(published);
    json["file_type"] = JsonFields::toJson(file_type);
    json["path"] = JsonFields::toJson(path);
    return json;
}
