#include "features/home/data/models/course_model.h"

CourseModel CourseModel::fromJson(const boost::json::value& json) {
    const boost::json::object& object = JsonReader::asObject(json, "course");
    CourseModel record;
    record.id = JsonReader::number(object, "id");
    record.name = JsonReader::text(object, "name");
    record.description = JsonReader::text(object, "description");
    record.price = JsonReader::number(object, "price");
    record.educational_hours = JsonReader::number(object, "educational_hours");
    record.total_subscriptions = JsonReader::number(object, "total_subscriptions");
    record.total_exams_count = JsonReader::number(object, "total_exams_count");
    record.subject = JsonReader::text(object, "subject");
    record.teacher = JsonReader::text(object, "teacher");
    record.teacher_id = JsonReader::number(object, "teacher_id");
    record.available = JsonReader::boolean(object, "available");
    record.student_status = JsonReader::text(object, "student_status");
    record.image = JsonReader::text(object, "image");
    return record;
}

QList<CourseModel> CourseModel::fromJsonList(const boost::json::value& json) {
    return JsonReader::list<CourseModel>(json);
}

boost::json::object CourseModel::toJson() const {
    boost::json::object json;
    json["id"] = JsonReader::toValue(id);
    json["name"] = JsonReader::toValue(name);
    json["description"] = JsonReader::toValue(description);
    json["price"] = JsonReader::toValue(price);
    json["educational_hours"] = JsonReader::toValue(educational_hours);
    json["total_subscriptions"] = JsonReader::toValue(total_subscriptions);
    json["total_exams_count"] = JsonReader::toValue(total_exams_count);
    json["subject"] = JsonReader::toValue(subject);
    json["teacher"] = JsonReader::toValue(teacher);
    json["teacher_id"] = JsonReader::toValue(teacher_id);
    json["available"] = JsonReader::toValue(available);
    json["student_status"] = JsonReader::toValue(student_status);
    json["image"] = JsonReader::toValue(image);
    return json;
}
