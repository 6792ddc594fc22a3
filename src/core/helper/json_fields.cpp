/*
 * Reads single, exactly typed fields out of boost::json objects and writes them back, and gives
 * the decimal text of identifiers. Each reader first calls present(), which treats a missing key
 * and a JSON null alike. It then checks the exact kind and throws std::runtime_error through
 * wrongKind(), with the field named in the message. The toJson overloads mirror the readers: an
 * empty optional becomes JSON null, and a JsonNumber is written with the kind it was read with.
 */
#include "core/helper/json_fields.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void wrongKind(std::string_view key, const char* expected) {
    throw std::runtime_error("field \"" + std::string(key) + "\" is not " + expected);
}

// The field's value, or null when it is absent or null.
const boost::json::value* present(const boost::json::object& from, std::string_view key) {
    const boost::json::value* value = from.if_contains(key);
    return value == nullptr || value->is_null() ? nullptr : value;
}

}  // namespace

const boost::json::object& JsonFields::object(const boost::json::value& value,
                                              std::string_view what) {
    if (!value.is_object()) {
        throw std::runtime_error(std::string(what) + " is not a JSON object");
    }
    return value.get_object();
}

std::optional<QString> JsonFields::text(const boost::json::object& from, std::string_view key) {
    const auto* value = present(from, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongKind(key, "a text");
    }
    const auto& string = value->get_string();
    return QString::fromUtf8(string.data(), static_cast<qsizetype>(string.size()));
}

std::optional<qint64> JsonFields::integer(const boost::json::object& from, std::string_view key) {
    const auto* value = present(from, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Only int64 passes: a real such as 3.0 throws, and so does an integer above the signed 64-bit
    // range, which boost::json keeps as uint64.
    if (!value->is_int64()) {
        wrongKind(key, "an integer");
    }
    return value->get_int64();
}

std::optional<JsonNumber> JsonFields::number(const boost::json::object& from,
                                             std::string_view key) {
    const auto* value = present(from, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Integers are tested before reals, so 7 comes back as qint64 and 7.0 as double; a uint64
    // value matches neither and throws.
    if (value->is_int64()) {
        return JsonNumber(static_cast<qint64>(value->get_int64()));
    }
    if (value->is_double()) {
        return JsonNumber(value->get_double());
    }
    // wrongKind is [[noreturn]], so no return is needed after it.
    wrongKind(key, "a number");
}

std::optional<bool> JsonFields::boolean(const boost::json::object& from, std::string_view key) {
    const auto* value = present(from, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_bool()) {
        wrongKind(key, "a boolean");
    }
    return value->get_bool();
}

std::optional<boost::json::value> JsonFields::any(const boost::json::object& from,
                                                  std::string_view key) {
    const auto* value = present(from, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // The optional holds its own copy of the value, arrays and objects included.
    return *value;
}

boost::json::value JsonFields::toJson(const std::optional<QString>& value) {
    if (!value) {
        // nullptr converts to a boost::json null value.
        return nullptr;
    }
    const QByteArray utf8 = value->toUtf8();
    // The length is the UTF-8 byte count, not the QString length, so multi-byte characters are
    // kept whole.
    return boost::json::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

boost::json::value JsonFields::toJson(const std::optional<qint64>& value) {
    return value ? boost::json::value(static_cast<std::int64_t>(*value)) : boost::json::value();
}

boost::json::value JsonFields::toJson(const std::optional<JsonNumber>& value) {
    if (!value) {
        return nullptr;
    }
    // get_if picks the kind the number was read with, so an integer is written as int64 and a real
    // as a double.
    if (const auto* whole = std::get_if<qint64>(&*value)) {
        return static_cast<std::int64_t>(*whole);
    }
    return std::get<double>(*value);
}

boost::json::value JsonFields::toJson(const std::optional<bool>& value) {
    return value ? boost::json::value(*value) : boost::json::value();
}

boost::json::value JsonFields::toJson(const std::optional<boost::json::value>& value) {
    return value ? *value : boost::json::value();
}

QString JsonFields::decimalText(const std::optional<qint64>& id) {
    // An absent id gives the empty QString.
    return id ? QString::number(*id) : QString();
}

QString JsonFields::decimalText(const std::optional<JsonNumber>& id) {
    if (!id) {
        return {};
    }
    if (const auto* whole = std::get_if<qint64>(&*id)) {
        return QString::number(*whole);
    }
    // The shortest text that reads back as the same real, with a fraction kept even when zero.
    char buffer[64];
    const double real = std::get<double>(*id);
    // With no format, to_chars writes the shortest text that reads back as the same double: 7.0
    // gives "7", 2.5 gives "2.5" and 1e20 gives "1e+20".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // Only a bare digit string gets ".0", so "7" becomes "7.0"; "2.5" and "1e+20" stay as they
    // are, and "inf" and "nan" contain 'n' and stay as they are too.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n'))) {
        text += QStringLiteral(".0");
    }
    return text;
}
