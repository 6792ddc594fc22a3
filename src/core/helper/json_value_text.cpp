/*
 * Converts between Boost.JSON values and Qt strings, with UTF-8 on both sides. text() gives each
 * kind of value its display text: reals go through JsonFields::decimalText, and arrays and objects
 * are serialised.
 */
#include "core/helper/json_value_text.h"

#include "core/helper/json_fields.h"

#include <boost/json/serialize.hpp>

QString JsonValueText::toQString(const boost::json::string& text) {
    // Boost.JSON strings hold bytes. Reading them as UTF-8 matches toJsonString, which writes
    // UTF-8, so a round trip keeps the text.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

boost::json::string JsonValueText::toJsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString JsonValueText::text(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::string:
            return toQString(value.get_string());
        case boost::json::kind::int64:
            return QString::number(value.get_int64());
        case boost::json::kind::uint64:
            return QString::number(value.get_uint64());
        case boost::json::kind::double_:
            return JsonFields::decimalText(std::optional<JsonNumber>(value.get_double()));
        case boost::json::kind::bool_:
            return value.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
        case boost::json::kind::null:
            return QStringLiteral("null");
        default:
            // Only arrays and objects reach this case, and they come out as compact JSON text, for
            // example [1,2].
            return QString::fromStdString(boost::json::serialize(value));
    }
}
