#include "features/home/data/models/video_model.h"

VideoModel VideoModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonReader::asObject(json, "video");
    VideoModel record;
    record.id = JsonReader::number(object, "id");
    record.name = JsonReader::text(object, "name");
    record.description = JsonReader::text(object, "description");
    record.created_by = JsonReader::text(object, "created_by");
    record.data = JsonReader::any(object, "data");
    record.published = JsonReader::boolean(object, "published");
    record.file_type = JsonReader::text(object, "file_type");
    record.path = JsonReader::text(object, "path");
    return record;
}

boost::json::object VideoModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonReader::toValue(id);
    json["name"] = JsonReader::toValue(name);
    json["description"] = JsonReader::toValue(description);
    json["created_by"] = JsonReader::toValue(created_by);
    json["data"] = JsonReader::toValue(data);
    json["published"] = JsonReader::toValue(published);
    json["file_type"] = JsonReader::toValue(file_type);
    json["path"] = JsonReader::toValue(path);
    return json;
}
