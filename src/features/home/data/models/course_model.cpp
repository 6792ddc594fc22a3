/*
 * Converts a course record between a JSON object and CourseModel. Each key is read with the
 * JsonFields reader that matches its field's kind: number, text or boolean. toJson writes the same
 * thirteen keys back in the same order.
 */
#include "features/home/data/models/course_model.h"

CourseModel CourseModel::fromJson(const boost::json::value& json) {
    // Input that is not an object throws here, before any field is read, so no half-filled record
    // is ever returned. The "course" argument only labels the failure.
    const boost::json::object& object = JsonFields::object(json, "course");
    CourseModel record;
    record.id = JsonFields::number(object, "id");
    record.name = JsonFields::text(object, "name");
    record.description = JsonFields::text(object, "description");
    record.price = JsonFields::number(object, "price");
    record.educational_hours = JsonFields::number(object, "educational_hours");
    record.total_subscriptions = JsonFields::number(object, "total_subscriptions");
    record.total_exams_count = JsonFields::number(object, "total_exams_count");
    record.subject = JsonFields::text(object, "subject");
    record.teacher = JsonFields::text(object, "teacher");
    record.teacher_id = JsonFields::number(object, "teacher_id");
    // The value must be a JSON boolean. For example, "available": 1 throws rather than becoming
    // true.
    record.available = JsonFields::boolean(object, "available");
    record.student_status = JsonFields::text(object, "student_status");
    record.image = JsonFields::text(object, "image");
    return record;
}

QList<CourseModel> CourseModel::fromJsonList(const boost::json::value& json) {
    // Each element goes through fromJson. One element of the wrong kind fails the whole list, so a
    // partial list is never returned.
    return JsonFields::list<CourseModel>(json);
}

boost::json::object CourseModel::toJson() const {
    // boost::json::object keeps keys in insertion order, so the order of the assignments below is
    // the key order of the output.
    boost::json::object json;
    json["id"] = JsonFields::toJson(id);
    json["name"] = JsonFields::toJson(name);
    json["description"] = JsonFields::toJson(description);
    json["price"] = JsonFields::toJson(price);
    json["educational_hours"] = JsonFields::toJson(educational_hours);
    json["total_subscriptions"] = JsonFields::toJson(total_subscriptions);
    json["total_exams_count"] = JsonFields::toJson(total_exams_count);
    json["subject"] = JsonFields::toJson(subject);
    json["teacher"] = JsonFields::toJson(teacher);
    json["teacher_id"] = JsonFields::toJson(teacher_id);
    json["available"] = JsonFields::toJson(available);
    json["student_status"] = JsonFields::toJson(student_status);
    json["image"] = JsonFields::toJson(image);
    return json;
}
