/*
 * Loads the demo JSON once and answers catalogue queries by copying records out of the stored
 * tree, so callers never change it. The tree nests subjects, courses, units and lessons, and a
 * lesson may hold a video object. find() walks it one level at a time. The public lookups strip
 * each copy of its next level, add the parent's name, and prefix leading-slash addresses with the
 * caller's origin. Missing or mistyped keys read as empty text or empty arrays.
 */
#include "service_catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <boost/json/parse.hpp>
#include <stdexcept>

namespace {

// Non-string values read as an empty string, so a numeric field never equals a non-empty name.
QString text(const boost::json::value& value) {
    if (const auto* string = value.if_string()) {
        return QString::fromUtf8(string->data(), static_cast<qsizetype>(string->size()));
    }
    return {};
}

// One shared empty array stands in when the key is absent or not an array, so callers loop without
// checks.
const boost::json::array& children(const boost::json::object& parent, const char* key) {
    static const boost::json::array none;
    const auto* found = parent.if_contains(key);
    return found != nullptr && found->is_array() ? found->get_array() : none;
}

// Makes "/storage/..." an address of the service itself; other values are left as they are.
void absolutise(boost::json::object& record, const char* key, const QString& origin) {
    auto* value = record.if_contains(key);
    if (value == nullptr || !value->is_string()) {
        return;
    }
    const QString path = text(*value);
    if (path.startsWith(QLatin1Char('/'))) {
        *value = (origin + path).toStdString();
    }
}

}  // namespace

ServiceCatalogue ServiceCatalogue::load(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the demo data " + filePath.toStdString());
    }
    const QByteArray bytes = file.readAll();
    boost::system::error_code error;
    boost::json::value root = boost::json::parse(
        boost::json::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
    // Invalid JSON and a root that is not an object both throw, naming the path.
    if (error || !root.is_object()) {
        throw std::runtime_error("the demo data " + filePath.toStdString() +
                                 " is not a JSON object");
    }
    ServiceCatalogue catalogue;
    catalogue.m_root = std::move(root.get_object());
    // Made absolute at load time, so later changes of the working directory do not move it.
    catalogue.m_storageFolder = QFileInfo(filePath).absolutePath();
    return catalogue;
}

// Integer ids of either signedness become decimal text and string ids pass through, so 1001 and
// "1001" in the data both match the request text "1001"; other kinds, such as fractional numbers,
// give an empty string.
QString ServiceCatalogue::idText(const boost::json::value& id) {
    if (id.is_int64()) {
        return QString::number(id.get_int64());
    }
    if (id.is_uint64()) {
        return QString::number(id.get_uint64());
    }
    return text(id);
}

std::optional<boost::json::object> ServiceCatalogue::user(const QString& username) const {
    // A matching account without an object-valued "user" does not end the search; a later account
    // of the same name can still answer.
    for (const auto& account : children(m_root, "accounts")) {
        if (account.is_object() && text(account.at("username")) == username) {
            const auto* user = account.get_object().if_contains("user");
            if (user != nullptr && user->is_object()) {
                return user->get_object();
            }
        }
    }
    return std::nullopt;
}

boost::json::array ServiceCatalogue::subjects() const {
    boost::json::array result;
    for (const auto& subject : children(m_root, "subjects")) {
        boost::json::object record = subject.get_object();
        record.erase("courses");
        result.push_back(std::move(record));
    }
    return result;
}

const boost::json::object* ServiceCatalogue::find(const char* level, const QString& id) const {
    // Walks the tree down to `level` ("subjects", "courses", "units" or "lessons").
    const char* const order[] = {"subjects", "courses", "units", "lessons"};
    // Breadth-first: each pass gathers every child at the next level across all parents, so an id
    // is matched across the whole level regardless of parent, and the first in document order
    // wins. The returned pointer refers into m_root.
    std::vector<const boost::json::object*> current = {&m_root};
    for (const char* name : order) {
        std::vector<const boost::json::object*> next;
        for (const auto* parent : current) {
            for (const auto& child : children(*parent, name)) {
                if (child.is_object()) {
                    next.push_back(&child.get_object());
                }
            }
        }
        if (std::string_view(name) == level) {
            for (const auto* record : next) {
                const auto* recordId = record->if_contains("id");
                if (recordId != nullptr && idText(*recordId) == id) {
                    return record;
                }
            }
            return nullptr;
        }
        current = std::move(next);
    }
    // Reached only when `level` names none of the four levels.
    return nullptr;
}

std::optional<boost::json::array> ServiceCatalogue::courses(const QString& subjectId,
                                                            const QString& origin) const {
    const auto* subject = find("subjects", subjectId);
    if (subject == nullptr) {
        return std::nullopt;
    }
    boost::json::array result;
    for (const auto& course : children(*subject, "courses")) {
        boost::json::object record = course.get_object();
        record.erase("units");
        record["subject"] = subject->at("name");
        absolutise(record, "image", origin);
        result.push_back(std::move(record));
    }
    return result;
}

std::optional<boost::json::array> ServiceCatalogue::units(const QString& courseId) const {
    const auto* course = find("courses", courseId);
    if (course == nullptr) {
        return std::nullopt;
    }
    boost::json::array result;
    for (const auto& unit : children(*course, "units")) {
        boost::json::object record = unit.get_object();
        record.erase("lessons");
        record["course"] = course->at("name");
        result.push_back(std::move(record));
    }
    return result;
}

std::optional<boost::json::array> ServiceCatalogue::lessons(const QString& unitId,
                                                            const QSet<QString>& progressed) const {
    const auto* unit = find("units", unitId);
    if (unit == nullptr) {
        return std::nullopt;
    }
    boost::json::array result;
    for (const auto& lesson : children(*unit, "lessons")) {
        boost::json::object record = lesson.get_object();
        record.erase("video");
        record["unit"] = unit->at("name");
        // Only ids in `progressed` gain "progress": true; the others keep what the data file has.
        if (progressed.contains(idText(record.at("id")))) {
            record["progress"] = true;
        }
        result.push_back(std::move(record));
    }
    return result;
}

std::optional<boost::json::object> ServiceCatalogue::video(const QString& lessonId,
                                                           const QString& origin) const {
    const auto* lesson = find("lessons", lessonId);
    if (lesson == nullptr) {
        return std::nullopt;
    }
    const auto* video = lesson->if_contains("video");
    // A known lesson without a video object also gives nothing.
    if (video == nullptr || !video->is_object()) {
        return std::nullopt;
    }
    boost::json::object record = video->get_object();
    absolutise(record, "path", origin);
    return record;
}

bool ServiceCatalogue::hasLesson(const QString& lessonId) const {
    return find("lessons", lessonId) != nullptr;
}
