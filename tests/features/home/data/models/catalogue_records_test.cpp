/*
 * Checks how the five catalogue record kinds read and write JSON, through fromJson, toJson,
 * fromJsonList and JsonFields::decimalText. Each data row names a record kind as text. The
 * conversions table maps that text to a function that parses with that kind's fromJson and
 * serializes its toJson, so one test body covers every kind. A rejected value shows up only as a
 * thrown std::runtime_error. Written output is compared byte for byte with the expected serialized
 * text, so both key order and number formatting count.
 */
#include "features/home/data/models/course_model.h"
#include "features/home/data/models/lesson_model.h"
#include "features/home/data/models/subject_model.h"
#include "features/home/data/models/unit_model.h"
#include "features/home/data/models/video_model.h"
#include "support/test_state.h"

#include <QTest>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <functional>

// JSON written with single quotes, so that tests read without escapes.
#define QJ(text) TestState::json(text)

namespace {

// Converts to std::string before handing the text to boost::json::parse; malformed text makes the
// parser throw rather than return a value.
boost::json::value parse(const QByteArray& text) {
    return boost::json::parse(text.toStdString());
}

// Converts one object with each record kind's fromJson and gives back its toJson text, or throws.
using Conversion = std::function<std::string(const boost::json::value&)>;
// Each instantiation returns a capture-free lambda; an exception from Record::fromJson passes
// straight out to the caller, which is how the tests observe a rejected value.
template <typename Record>
Conversion conversion() {
    return [](const boost::json::value& json) {
        return boost::json::serialize(Record::fromJson(json).toJson());
    };
}

// Function-local static, built on the first call and shared by every test; its keys are exactly
// the strings used in the record column of the data rows.
const QHash<QString, Conversion>& conversions() {
    static const QHash<QString, Conversion> table = {
        {QStringLiteral("subject"), conversion<SubjectModel>()},
        {QStringLiteral("course"), conversion<CourseModel>()},
        {QStringLiteral("unit"), conversion<UnitModel>()},
        {QStringLiteral("lesson"), conversion<LessonModel>()},
        {QStringLiteral("video"), conversion<VideoModel>()},
    };
    return table;
}

}  // namespace

class CatalogueRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which values each record accepts: kinds exactly, nothing converted, parents as text only.
    void kindsAreCheckedExactly_data() {
        // Must be one of the five keys in conversions(), since the test body looks the function up
        // by this text.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        // A price may be an integer or a real, but text holding a number is not converted.
        QTest::newRow("course price 12") << "course" << QJ("{'price':12}") << true;
        QTest::newRow("course price 12.5") << "course" << QJ("{'price':12.5}") << true;
        QTest::newRow("course price as text") << "course" << QJ("{'price':'12'}") << false;
        // A subject's id takes only an integer, so 3.0 fails here while the course, unit, lesson
        // and video rows accept the same real id.
        QTest::newRow("subject id 3") << "subject" << QJ("{'id':3}") << true;
        QTest::newRow("subject id 3.0") << "subject" << QJ("{'id':3.0}") << false;
        QTest::newRow("course id 3.0") << "course" << QJ("{'id':3.0}") << true;
        QTest::newRow("unit id 3.0") << "unit" << QJ("{'id':3.0}") << true;
        QTest::newRow("lesson id 3.0") << "lesson" << QJ("{'id':3.0}") << true;
        QTest::newRow("video id 3.0") << "video" << QJ("{'id':3.0}") << true;
        // Parent references are accepted as text and rejected as nested objects.
        QTest::newRow("unit course as object")
            << "unit" << QJ("{'course':{'id':1,'name':'x'}}") << false;
        QTest::newRow("course teacher as object") << "course" << QJ("{'teacher':{'n':1}}") << false;
        QTest::newRow("lesson unit as text") << "lesson" << QJ("{'unit':'الوحدة الأولى'}") << true;
        // Progress accepts only a JSON boolean: neither 0 nor the string 'false' passes.
        QTest::newRow("lesson progress 0") << "lesson" << QJ("{'progress':0}") << false;
        QTest::newRow("lesson progress 'false'") << "lesson" << QJ("{'progress':'false'}") << false;
        QTest::newRow("course available 1") << "course" << QJ("{'available':1}") << false;
        QTest::newRow("subject name as number") << "subject" << QJ("{'name':5}") << false;
        // Null counts as an absent value, so records made only of nulls are accepted.
        QTest::newRow("nulls everywhere") << "course" << QJ("{'id':null,'image':null}") << true;
        QTest::newRow("unknown keys ignored") << "subject" << QJ("{'colour':[1],'x':{}}") << true;
        QTest::newRow("video data any") << "video" << QJ("{'data':[1,{'a':null}]}") << true;
        // The top-level value must be an object; an array or a bare number is rejected.
        QTest::newRow("array instead of object") << "subject" << QByteArray("[1]") << false;
        QTest::newRow("number instead of object") << "lesson" << QByteArray("7") << false;
    }
    void kindsAreCheckedExactly() {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        bool converted = true;
        try {
            // The serialized text is discarded because only whether the conversion throws matters
            // here.
            conversions().value(record)(parse(json));
        } catch (const std::runtime_error&) {
            converted = false;
        }
        QCOMPARE(converted, accepted);
    }

    // toJson writes every key of the record in its order, absent ones as null, values unchanged.
    void toJsonWritesTheWholeTableInOrder_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("written");
        // An empty input still writes every key, each as null, in the record's fixed order.
        QTest::newRow("empty subject")
            << "subject" << QByteArray("{}") << QJ("{'id':null,'name':null}");
        QTest::newRow("empty unit")
            << "unit" << QByteArray("{}")
            << QJ("{'id':null,'name':null,'description':null,'status':null,'course':null,"
                  "'lesson_formatted_periods':null}");
        // The input lists period_in_seconds first, but the output follows the record's order; 90.0
        // stays a real and is written 9E1, while the integer 7 stays 7.
        QTest::newRow("lesson keeps integer and real")
            << "lesson" << QJ("{'period_in_seconds':90.0,'id':7,'progress':false}")
            << QJ("{'id':7,'name':null,'description':null,'status':null,'unit':null,"
                  "'progress':false,'period_in_seconds':9E1,'formatted_period':null}");
        // The free-form data value keeps its nested key order, b before a, and its real 2.5 comes
        // out as 2.5E0.
        QTest::newRow("video data round trip")
            << "video" << QJ("{'data':{'b':[1,2.5,'x'],'a':{'z':null}},'path':'https://h/v.mp4'}")
            << QJ("{'id':null,'name':null,'description':null,'created_by':null,"
                  "'data':{'b':[1,2.5E0,'x'],'a':{'z':null}},'published':null,'file_type':null,"
                  "'path':'https://h/v.mp4'}");
        // Surrounding spaces are kept and an empty image string stays empty rather than becoming
        // null.
        QTest::newRow("course text unchanged")
            << "course" << QJ("{'name':'  رياضيات  ','image':''}")
            << QJ("{'id':null,'name':'  رياضيات  ','description':null,'price':null,"
                  "'educational_hours':null,'total_subscriptions':null,'total_exams_count':null,"
                  "'subject':null,'teacher':null,'teacher_id':null,'available':null,"
                  "'student_status':null,'image':''}");
    }
    void toJsonWritesTheWholeTableInOrder() {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, written);
        const std::string text = conversions().value(record)(parse(json));
        QCOMPARE(QByteArray::fromStdString(text), written);
    }

    // The optional progress separates a missing key from an explicit false.
    void absentProgressIsNotFalse() {
        const auto absent = LessonModel::fromJson(parse(QJ("{'id':1}")));
        const auto falseProgress = LessonModel::fromJson(parse(QJ("{'id':1,'progress':false}")));
        QVERIFY(!absent.progress.has_value());
        QCOMPARE(falseProgress.progress, std::optional<bool>(false));
    }

    void listsKeepOrderAndFailWhole() {
        const auto units = UnitModel::fromJsonList(
            parse(QJ("[{'id':1,'name':'أ'},{'id':2,'name':'ب'},{'id':3.5,'name':'ج'}]")));
        // The elements keep their input order, and a unit accepts the real id 3.5.
        QCOMPARE(units.size(), 3);
        QCOMPARE(units[0].name, QStringLiteral("أ"));
        QCOMPARE(units[2].id, std::optional<JsonNumber>(3.5));
        // An empty array gives an empty list rather than an error.
        QVERIFY(SubjectModel::fromJsonList(parse("[]")).isEmpty());
        // One non-object element fails the whole list; no partial list comes back.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SubjectModel::fromJsonList(parse(QJ("[{'id':1},7,{'id':3}]"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 LessonModel::fromJsonList(parse(QJ("[{'id':1},{'id':'2'}]"))));
        // An object wrapping the array is rejected, so callers must pass the bare array.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 CourseModel::fromJsonList(parse(QJ("{'data':[]}"))));
    }

    void identifiersAsDecimalText_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray("5") << "5";
        QTest::newRow("negative") << QByteArray("-12") << "-12";
        // The text 7.0 stays 7.0, so a real id with a zero fraction keeps its real form instead of
        // printing as 7.
        QTest::newRow("real with zero fraction") << QByteArray("7.0") << "7.0";
        QTest::newRow("real") << QByteArray("7.25") << "7.25";
        QTest::newRow("short real") << QByteArray("0.1") << "0.1";
        // This is 2^53 + 1, which a double would round to 9007199254740992; the expected text
        // shows the integer is kept exactly.
        QTest::newRow("large integer") << QByteArray("9007199254740993") << "9007199254740993";
        // A null id leaves the optional empty, and decimalText then gives an empty string.
        QTest::newRow("absent") << QByteArray("null") << "";
    }
    void identifiersAsDecimalText() {
        QFETCH(QByteArray, id);
        QFETCH(QString, text);
        // The id's raw bytes are spliced into the JSON, so the parser sees its literal form, such
        // as 7.0 or 9007199254740993.
        const auto lesson = LessonModel::fromJson(parse("{\"id\":" + id + "}"));
        QCOMPARE(JsonFields::decimalText(lesson.id), text);
    }
};

QTEST_GUILESS_MAIN(CatalogueRecordsTest)
#include "catalogue_records_test.moc"
