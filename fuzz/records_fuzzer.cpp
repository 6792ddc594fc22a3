// Any JSON through every record conversion: a record either fails cleanly or writes a JSON object
// that converts back to the same record.
#include "features/home/data/models/course_model.h"
#include "features/home/data/models/lesson_model.h"
#include "features/home/data/models/subject_model.h"
#include "features/home/data/models/unit_model.h"
#include "features/home/data/models/video_model.h"

#include "core/helper/json_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Reads any JSON as Record, writes it, reads that output back and writes again; the two writes
// must be equal or the process aborts so the fuzzer reports it. Comparing with the first write
// rather than the input lets fromJson drop or normalise fields of the input.
template <typename Record>
void roundTrip(const boost::json::value& json) {
    // Only std::runtime_error counts as a clean refusal; any other exception escapes to the fuzzer
    // as a failure.
    try {
        const boost::json::object written = Record::fromJson(json).toJson();
        if (Record::fromJson(written).toJson() != written) {
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
}

// Only checks that list conversion neither crashes nor throws anything but std::runtime_error; no
// round trip.
template <typename Record>
void list(const boost::json::value& json) {
    try {
        (void)Record::fromJsonList(json);
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    boost::system::error_code ec;
    const boost::json::value json =
        JsonText::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec);
    // Text that is not JSON at all is not used.
    if (ec) {
        return 0;
    }
    roundTrip<SubjectModel>(json);
    roundTrip<CourseModel>(json);
    roundTrip<UnitModel>(json);
    roundTrip<LessonModel>(json);
    roundTrip<VideoModel>(json);
    list<SubjectModel>(json);
    list<CourseModel>(json);
    list<UnitModel>(json);
    list<LessonModel>(json);
    return 0;
}
