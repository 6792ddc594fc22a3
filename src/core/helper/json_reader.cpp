/*
 * Reads record fields out of boost::json objects with exact kinds, and turns values back into JSON
 * or into display text. Each reader calls present() first, which treats a missing key and a JSON
 * null alike, then checks the kind and throws JsonKindError through wrongKind(). The toValue
 * overloads write an empty optional as JSON null. toQString and toJsonString convert between
 * QString and UTF-8 JSON strings. numberText and valueText give a value's text and keep a real's
 * fraction.
 */
#include "core/helper/json_reader.h"

#include "core/helper/json_kind_error.h"

#include <QLocale>
#include <boost/json/serialize.hpp>
#include <limits>

namespace {

const boost::json::value* present(const boost::json::object& object, std::string_view key) {
    const auto* value = object.if_contains(key);
    return value != nullptr && !value->is_null() ? value : nullptr;
}

[[noreturn]] void wrongKind(std::string_view key, const char* expected) {
    throw JsonKindError("the field " + std::string(key) + " is not " + expected);
}

}  // namespace

std::optional<QString> JsonReader::text(const boost::json::object& object, std::string_view key) {
    const auto* value = present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongKind(key, "text");
    }
    return toQString(value->get_string());
}

std::optional<JsonNumber> JsonReader::number(const boost::json::object& object,
                                             std::string_view key) {
    const auto* value = present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Integers are tested before reals, so 7 stays qint64 and 7.0 stays double; a uint64 value
    // matches neither.
    if (value->is_int64()) {
        return JsonNumber(static_cast<qint64>(value->get_int64()));
    }
    if (value->is_double()) {
        return JsonNumber(value->get_double());
    }
    // Integers beyond the signed 64-bit range are not kept (they would change value).
    wrongKind(key, "a number");
}

std::optional<qint64> JsonReader::integer(const boost::json::object& object, std::string_view key) {
    const auto* value = present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Only int64 passes: a real such as 3.0 or an integer above the signed 64-bit range throws.
    if (!value->is_int64()) {
        wrongKind(key, "an integer");
    }
    return static_cast<qint64>(value->get_int64());
}

std::optional<bool> JsonReader::boolean(const boost::json::object& object, std::string_view key) {
    const auto* value = present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_bool()) {
        wrongKind(key, "a boolean");
    }
    return value->get_bool();
}

std::optional<boost::json::value> JsonReader::any(const boost::json::object& object,
                                                  std::string_view key) {
    const auto* value = present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return *value;
}

std::optional<boost::json::object> JsonReader::object(const boost::json::object& object,
                                                      std::string_view key) {
    const auto* value = present(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_object()) {
        wrongKind(key, "an object");
    }
    // The nested object is copied into the optional, so the result does not depend on the source
    // object staying alive.
    return value->get_object();
}

boost::json::value JsonReader::toValue(const std::optional<QString>& text) {
    // toJsonString stores the text as UTF-8.
    return text ? boost::json::value(toJsonString(*text)) : boost::json::value(nullptr);
}

boost::json::value JsonReader::toValue(const std::optional<JsonNumber>& number) {
    if (!number) {
        return nullptr;
    }
    if (const auto* integer = std::get_if<qint64>(&*number)) {
        return static_cast<std::int64_t>(*integer);
    }
    return std::get<double>(*number);
}

boost::json::value JsonReader::toValue(const std::optional<qint64>& integer) {
    return integer ? boost::json::value(static_cast<std::int64_t>(*integer))
                   : boost::json::value(nullptr);
}

boost::json::value JsonReader::toValue(const std::optional<bool>& flag) {
    return flag ? boost::json::value(*flag) : boost::json::value(nullptr);
}

QString JsonReader::toQString(const boost::json::string& text) {
    // The length is passed explicitly, so embedded null characters are kept rather than ending the
    // text.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

boost::json::string JsonReader::toJsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The size is the UTF-8 byte count, not the QString length, so multi-byte characters are kept
    // whole.
    return boost::json::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString JsonReader::numberText(const JsonNumber& number) {
    if (const auto* integer = std::get_if<qint64>(&number)) {
        return QString::number(*integer);
    }
    const double real = std::get<double>(number);
    // Shortest round-trip text in 'g' format: 7.0 gives "7", 2.5 gives "2.5" and 1e20 gives
    // "1e+20".
    QString text = QString::number(real, 'g', QLocale::FloatingPointShortest);
    bool plain = true;
    // Text made only of digits and a minus sign would read as an integer, so "7" and "-3" get
    // ".0". "2.5", "1e+20", "inf" and "nan" hold other characters and stay as they are.
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('-')) {
            plain = false;
        }
    }
    if (plain) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString JsonReader::valueText(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::string:
            return toQString(value.get_string());
        case boost::json::kind::int64:
            return QString::number(value.get_int64());
        // Integers above the signed 64-bit range arrive as uint64 and are still shown in full
        // decimal.
        case boost::json::kind::uint64:
            return QString::number(value.get_uint64());
        case boost::json::kind::double_:
            // Reals go through numberText, so 7.0 shows as "7.0" rather than "7".
            return numberText(JsonNumber(value.get_double()));
        case boost::json::kind::bool_:
            return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
        case boost::json::kind::null:
            return QStringLiteral("null");
        default:
            // Arrays and objects reach this branch and are shown as their compact JSON text.
            return QString::fromStdString(boost::json::serialize(value));
    }
}
